#include "compiler/agents/copilot_instructions.h"

#include "compiler/agents/instructions.h"

namespace zpx::compiler {

std::string copilot_instructions(const AgentInput& input) {
  InstructionShape shape;
  shape.title = "Copilot instructions";
  return instruction_text(input, shape);
}

}  // namespace zpx::compiler
