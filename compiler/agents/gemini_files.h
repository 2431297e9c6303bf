// Gemini CLI's files: its instruction file GEMINI.md and a workspace policy that denies the
// commands of the permission settings.
#pragma once

#include <string>
#include <string_view>

#include "compiler/agents/agent_input.h"

namespace zpx::compiler {

inline constexpr std::string_view GEMINI_MD = "GEMINI.md";
inline constexpr std::string_view GEMINI_POLICY = ".gemini/policies/zpx-env.toml";

// The rules in full; file reads and edits stay as rules, since the policy holds commands.
std::string gemini_md(const AgentInput& input);

// One [[rule]] per command atom: run_shell_command, its commandPrefix, decision "deny", a
// deny_message in the output language.
std::string gemini_policy(const AgentInput& input);

}  // namespace zpx::compiler
