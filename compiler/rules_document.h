// The rules document, CLAUDE.md.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

namespace zpx::compiler {

// The rules document of the selected rules, ending in one line feed. `overlay` as for _atom.
std::string compile_claude_md(const std::vector<json>& selected, std::string_view name,
                              std::string_view engine, std::string_view ptype,
                              std::string_view lang, const json& overlay);

}  // namespace zpx::compiler
