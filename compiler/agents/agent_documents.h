// Everything the named agents add to an environment: their files, in AGENTS order, and their
// sections of the setup guide.
#pragma once

#include <string>

#include "compiler/agents/agent_input.h"
#include "compiler/types.h"

namespace zpx::compiler {

struct AgentOutput {
  DocumentList files;
  std::string setup_sections;  // appended to the setup guide; empty without agents
};

// The files and guide sections of `input.agents`, from the input alone.
AgentOutput agent_output(const AgentInput& input);

// True for an agent's Markdown instruction file: a regeneration keeps the user's blocks between
// keep markers there, as in CLAUDE.md.
bool keeps_notes(std::string_view relative);

// The deny values of the catalogue (shipped_denies) in the form of Cursor's permission file:
// what tells the program's own entries of .cursor/cli.json from the user's.
std::vector<std::string> cursor_forms(const std::vector<json>& denies);

}  // namespace zpx::compiler
