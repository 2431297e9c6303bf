// The other coding agents the program also writes for, and their names on the command line.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zpx::compiler {

enum class Agent { codex, gemini, cursor, copilot };

struct AgentRow {
  Agent agent;
  std::string_view id;     // the name in --for
  std::string_view title;  // the name people know it by
};

// Every agent, in the order its files and guide sections come.
inline constexpr std::array<AgentRow, 4> AGENTS = {{
    {Agent::codex, "codex", "Codex"},
    {Agent::gemini, "gemini", "Gemini CLI"},
    {Agent::cursor, "cursor", "Cursor"},
    {Agent::copilot, "copilot", "Copilot"},
}};

const AgentRow& agent_row(Agent agent);

// The agents of a comma-separated list, each once and in AGENTS order; or the first name that
// is none of them (an empty name included).
struct AgentList {
  std::vector<Agent> agents;
  std::optional<std::string> unknown;
};
AgentList agents_from(std::string_view list);

// The ids of `agents` joined by commas, as --for takes them.
std::string agent_ids(const std::vector<Agent>& agents);

}  // namespace zpx::compiler
