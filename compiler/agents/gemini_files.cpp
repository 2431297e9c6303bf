#include "compiler/agents/gemini_files.h"

#include "compiler/agents/codex_rules.h"
#include "compiler/agents/instructions.h"
#include "compiler/documents.h"
#include "compiler/template_text.h"

namespace zpx::compiler {
namespace {

constexpr Bilingual DENY_MESSAGE = {
    "ZPX env: 이 프로젝트에서 `{command}`는 금지다. 꼭 필요하면 사람이 직접 실행한다.",
    "ZPX env: `{command}` is forbidden in this project; when it is really needed, a person runs "
    "it by hand."};
constexpr Bilingual READS_STAY = {"파일 읽기·수정 금지는 GEMINI.md에 규칙으로 있다.",
                                  "Denied file reads and edits are rules in GEMINI.md."};

// High within the workspace tier, so the project's own allow rules do not undo a denial; the
// user's and the administrator's tiers still come first, as Gemini CLI orders them.
constexpr std::string_view PRIORITY = "900";

}  // namespace

std::string gemini_md(const AgentInput& input) {
  InstructionShape shape;
  shape.title = GEMINI_MD;
  shape.held = [](const DenyAtom& atom) { return atom.kind == DenyAtom::Kind::command; };
  return instruction_text(input, shape);
}

std::string gemini_policy(const AgentInput& input) {
  std::string text = comment_header(input, "#");
  text += "# " + std::string(READS_STAY.in(input.lang)) + "\n";
  for (const DenyAtom& atom : deny_atoms(input.denied)) {
    if (atom.kind != DenyAtom::Kind::command) continue;
    text += "\n[[rule]]\ntoolName = \"run_shell_command\"\ncommandPrefix = " +
            quoted_string(atom.text) + "\ndecision = \"deny\"\npriority = " +
            std::string(PRIORITY) + "\ndeny_message = " +
            quoted_string(fill_template(DENY_MESSAGE.in(input.lang), {{"command", atom.text}})) +
            "\n";
  }
  return text;
}

}  // namespace zpx::compiler
