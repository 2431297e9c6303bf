// Every profile the command line can give: the three platforms, each with the sixteen
// combinations of the four traits.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace zpx::testing {

struct CommandLineProfile {
  std::string name;  // "Game", "AppMonetizedBackend", ...
  std::string platform;
  std::vector<std::string> options;  // "--platform" and the platform, then the traits' flags
};

inline std::vector<CommandLineProfile> every_profile() {
  const std::array<std::pair<const char*, const char*>, 4> traits = {
      {{"--monetized", "Monetized"},
       {"--accounts", "Accounts"},
       {"--backend", "Backend"},
       {"--multiplayer", "Multiplayer"}}};
  std::vector<CommandLineProfile> profiles;
  for (const std::string platform : {"game", "web", "app"}) {
    for (unsigned mask = 0; mask < 16; ++mask) {
      CommandLineProfile p{
          std::string(1, static_cast<char>(platform[0] - 'a' + 'A')) + platform.substr(1),
          platform,
          {"--platform", platform}};
      for (unsigned bit = 0; bit < traits.size(); ++bit) {
        if ((mask & (1u << bit)) == 0) continue;
        p.options.push_back(traits[bit].first);
        p.name += traits[bit].second;
      }
      profiles.push_back(p);
    }
  }
  return profiles;
}

}  // namespace zpx::testing
