// Codex's instruction file AGENTS.md, fitted to the size Codex reads by default.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "compiler/agents/agent_input.h"
#include "compiler/agents/instructions.h"

namespace zpx::compiler {

inline constexpr std::string_view AGENTS_MD = "AGENTS.md";

// Codex reads at most this many bytes of project instructions unless project_doc_max_bytes
// says otherwise, and cuts the rest without a word.
inline constexpr std::size_t CODEX_DOC_LIMIT = 32 * 1024;

// AGENTS.md and the shape it took: the full text when it fits CODEX_DOC_LIMIT, else the
// compact form, else the compact form with the last recommended rules left out until it fits.
// File reads and edits stay as rules, since Codex's rules hold commands only.
struct FittedAgentsMd {
  std::string text;
  RuleForm form;
  std::size_t left_out;  // recommended rules not shown
};
FittedAgentsMd agents_md(const AgentInput& input);

}  // namespace zpx::compiler
