// Command lines that the option parser refuses, with the error it names: the same on every
// platform, for the tests of the packaged program on each.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace zpx::testing {

struct UsageCase {
  const char* name;
  std::vector<std::string> args;
  const char* error;  // what follows "zpx-env: error: "
};

inline void PrintTo(const UsageCase& c, std::ostream* out) { *out << c.name; }

inline std::vector<UsageCase> usage_errors() {
  return {
      {"unknown_option", {"--headless", "--colour"}, "unrecognized arguments: --colour"},
      {"stray_argument", {"--headless", "extra"}, "unrecognized arguments: extra"},
      {"bad_platform",
       {"--headless", "--platform", "desktop"},
       "argument --platform: invalid choice: 'desktop' (choose from 'game', 'web', 'app')"},
      {"bad_lang",
       {"--headless", "--lang=EN"},
       "argument --lang: invalid choice: 'EN' (choose from 'ko', 'en')"},
      {"missing_value", {"--headless", "--target"}, "argument --target: expected one argument"},
      {"ambiguous_prefix",
       {"--headless", "--m"},
       "ambiguous option: --m could match --monetized, --multiplayer"},
  };
}

}  // namespace zpx::testing
