// A profile compiled into the documents of its environment.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "compiler/agents/agent.h"
#include "compiler/guard/guard_files.h"
#include "compiler/overlay.h"
#include "compiler/types.h"
#include "compiler/yaml_loader.h"

namespace zpx::compiler {

// Where compile_env reads from: the resource base folder, the loader of its YAML files and the
// English overlay. The program passes those of its start-up context (see app/startup.h); tests
// and benchmarks pass their own.
struct DataSource {
  std::filesystem::path base;
  const YamlLoader& yaml;
  const EnglishOverlay& overlay;
};

// The three documents with what writing keeps of each: CLAUDE.md the user's notes, the settings
// the user's own entries, the setup guide nothing.
DocumentList env_documents(std::string claude_md, std::string settings, std::string setup_md);

// Loads the data under `source.base` and renders the three documents; writes nothing. A
// `coverage` that is not set (null by default) gives an empty coverage list. Each of `agents`
// adds its files to agent_files and its section to the end of the setup guide. Fails as _load
// does, and with zpx::Error for a platform outside the three. With `guard.on` the guard's files
// come after the agents' and every agent takes the user's own denials too.
CompileResult compile_env(const DataSource& source, const Profile& profile, std::string_view name,
                          const std::optional<std::string>& preset = std::nullopt,
                          const json& coverage = json(), std::string_view lang = "ko",
                          const std::vector<Agent>& agents = {}, const GuardRequest& guard = {});

// The same from `data` as _load gave it for `source.base`, which it keeps what the compile
// used in (the selected rules in place of all): for a caller that leaves it to the end of the
// process rather than freeing it value by value.
CompileResult compile_env(const DataSource& source, ProjectData& data, const Profile& profile,
                          std::string_view name, const std::optional<std::string>& preset,
                          const json& coverage, std::string_view lang,
                          const std::vector<Agent>& agents, const GuardRequest& guard);

}  // namespace zpx::compiler
