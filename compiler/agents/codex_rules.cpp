#include "compiler/agents/codex_rules.h"

#include <cstdio>

#include "compiler/agents/instructions.h"
#include "compiler/documents.h"
#include "compiler/template_text.h"

namespace zpx::compiler {
namespace {

constexpr Bilingual JUSTIFICATION = {
    "ZPX env: 이 프로젝트에서 `{command}`는 금지다. 꼭 필요하면 사람이 직접 실행한다.",
    "ZPX env: `{command}` is forbidden in this project; when it is really needed, a person runs "
    "it by hand."};
constexpr Bilingual READS_STAY = {"파일 읽기·수정 금지는 AGENTS.md에 규칙으로 있다.",
                                  "Denied file reads and edits are rules in AGENTS.md."};

}  // namespace

std::string quoted_string(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (c == '\n') {
      quoted += "\\n";
    } else if (c == '\t') {
      quoted += "\\t";
    } else if (byte < 0x20 || byte == 0x7f) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

std::string codex_rules(const AgentInput& input) {
  std::string text = comment_header(input, "#");
  text += "# " + std::string(READS_STAY.in(input.lang)) + "\n";
  for (const DenyAtom& atom : deny_atoms(input.denied)) {
    if (atom.kind != DenyAtom::Kind::command) continue;
    std::string pattern;
    for (const std::string& word : command_words(atom.text)) {
      pattern += (pattern.empty() ? "" : ", ") + quoted_string(word);
    }
    text += "\nprefix_rule(\n    pattern = [" + pattern + "],\n    decision = \"forbidden\",\n" +
            "    justification = " +
            quoted_string(fill_template(JUSTIFICATION.in(input.lang), {{"command", atom.text}})) +
            ",\n)\n";
  }
  return text;
}

}  // namespace zpx::compiler
