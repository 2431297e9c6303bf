#include "compiler/agents/agent_documents.h"

#include "compiler/agents/agent_setup.h"
#include "compiler/agents/agents_md.h"
#include "compiler/agents/codex_rules.h"
#include "compiler/agents/copilot_instructions.h"
#include "compiler/agents/cursor_rules.h"
#include "compiler/agents/gemini_files.h"

namespace zpx::compiler {

bool keeps_notes(std::string_view relative) {
  return relative == AGENTS_MD || relative == GEMINI_MD || relative == CURSOR_RULES ||
         relative == COPILOT_INSTRUCTIONS;
}

std::vector<std::string> cursor_forms(const std::vector<json>& denies) {
  std::vector<std::string> forms;
  for (const json& value : denies) {
    if (auto form = cursor_permission(deny_atom(value))) forms.push_back(std::move(*form));
  }
  return forms;
}

AgentOutput agent_output(const AgentInput& input) {
  AgentOutput output;
  std::optional<FittedAgentsMd> fitted;
  for (const Agent agent : input.agents) {
    DocumentList& files = output.files;
    switch (agent) {
      case Agent::codex:
        fitted = agents_md(input);
        files.emplace_back(AGENTS_MD, fitted->text);
        files.emplace_back(CODEX_RULES, codex_rules(input));
        break;
      case Agent::gemini:
        files.emplace_back(GEMINI_MD, gemini_md(input));
        files.emplace_back(GEMINI_POLICY, gemini_policy(input));
        break;
      case Agent::cursor:
        files.emplace_back(CURSOR_RULES, cursor_rules(input));
        files.emplace_back(CURSOR_CLI_JSON, cursor_cli_json(input));
        break;
      case Agent::copilot:
        files.emplace_back(COPILOT_INSTRUCTIONS, copilot_instructions(input));
        break;
    }
    output.setup_sections +=
        agent_setup_section(agent, input, AgentFacts{fitted ? &*fitted : nullptr});
  }
  return output;
}

}  // namespace zpx::compiler
