// The AI tools, their fixed arguments, and finding them on the executable search path.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zpx::ai {

inline constexpr std::array<std::string_view, 5> CODEX_ARGS = {"exec", "--sandbox", "read-only",
                                                               "--skip-git-repo-check", "-"};
inline constexpr std::array<std::string_view, 1> CLAUDE_ARGS = {"-p"};

struct ToolRow {
  std::string_view tool;
  std::span<const std::string_view> args;
};

// The tools in tool order ("codex" first) with the arguments that follow the program path.
inline constexpr std::array<ToolRow, 2> AI_ARGS = {{
    {"codex", CODEX_ARGS},
    {"claude", CLAUDE_ARGS},
}};

// The row of a tool, or nullptr for a name that is none of the two.
const ToolRow* tool_row(std::string_view tool);

// The full path of the program by that bare name on the executable search path (read afresh on
// every call; on Windows with the system's executable extensions), or nothing.
std::optional<std::string> find_tool(std::string_view tool);

// The first tool in tool order that the search path holds, or empty text.
std::string ai_available();

// True when either tool is on the search path. The name misleads and is kept: with only
// claude installed it is true too.
bool codex_available();

}  // namespace zpx::ai
