// The setup guide's section for each agent: what was written, what the user does next.
#pragma once

#include <string>

#include "compiler/agents/agent_input.h"
#include "compiler/agents/agents_md.h"

namespace zpx::compiler {

// What a guide section says beyond the input: how AGENTS.md was fitted.
struct AgentFacts {
  const FittedAgentsMd* agents_md = nullptr;  // set when Codex is named
};

// The section of `agent`: its heading, its lines and one empty line.
std::string agent_setup_section(Agent agent, const AgentInput& input, const AgentFacts& facts);

}  // namespace zpx::compiler
