#include "compiler/agents/codex_rules.h"

#include <cstdio>

#include "compiler/agents/agents_md.h"
#include "compiler/agents/instructions.h"

namespace zpx::compiler {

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
  text += "# " + reads_stay_text(input, AGENTS_MD) + "\n";
  for (const DenyAtom& atom : deny_atoms(input.denied)) {
    if (atom.kind != DenyAtom::Kind::command) continue;
    std::string pattern;
    for (const std::string& word : command_words(atom.text)) {
      pattern += (pattern.empty() ? "" : ", ") + quoted_string(word);
    }
    text += "\nprefix_rule(\n    pattern = [" + pattern + "],\n    decision = \"forbidden\",\n" +
            "    justification = " +
            quoted_string(forbidden_command_text(input, atom.text)) +
            ",\n)\n";
  }
  return text;
}

}  // namespace zpx::compiler
