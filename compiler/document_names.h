// The relative names of the three documents under a target.
#pragma once

#include <string_view>

namespace zpx::compiler {

// The relative names of the documents, in their fixed order.
inline constexpr std::string_view CLAUDE_MD = "CLAUDE.md";
inline constexpr std::string_view SETTINGS_JSON = ".claude/settings.json";
inline constexpr std::string_view SETUP_MD = "ZPX_SETUP.md";

}  // namespace zpx::compiler
