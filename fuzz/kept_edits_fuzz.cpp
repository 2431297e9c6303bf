// A regeneration over fuzzed old documents: the kept settings and notes, and the line diff
// between old and new, never crash or hang, and every edit script replays to the new text.
// The input is split at "\n---NEW---\n" into the old text and the new one.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json_reader.h"
#include "compiler/kept_edits.h"
#include "compiler/line_diff.h"

namespace {

using namespace zpx::compiler;

// What the program writes for a web profile, as the new settings.
constexpr std::string_view GENERATED_SETTINGS = R"JSON({
  "permissions": {
    "deny": [
      "Bash(rm -rf:*)",
      "Read(.env)"
    ]
  }
}
)JSON";

void check(bool holds) {
  if (!holds) std::abort();
}

// Applies `script` to `before` and compares with `after`.
void replays(const std::vector<std::string_view>& before,
             const std::vector<std::string_view>& after, const std::vector<Edit>& script) {
  std::vector<std::string_view> out;
  std::size_t next_old = 0;
  for (const Edit& e : script) {
    switch (e.kind) {
      case EditKind::keep:
        check(e.old_index == next_old && e.old_index < before.size() &&
              e.new_index < after.size() && before[e.old_index] == after[e.new_index]);
        out.push_back(before[e.old_index]);
        ++next_old;
        break;
      case EditKind::remove:
        check(e.old_index == next_old && e.old_index < before.size());
        ++next_old;
        break;
      case EditKind::add:
        check(e.new_index < after.size() && e.new_index == out.size());
        out.push_back(after[e.new_index]);
        break;
    }
  }
  check(next_old == before.size() && out == after);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  constexpr std::string_view kSeparator = "\n---NEW---\n";
  const std::size_t cut = input.find(kSeparator);
  const std::string_view old_text = input.substr(0, cut);
  const std::string_view new_text =
      cut == std::string_view::npos ? std::string_view() : input.substr(cut + kSeparator.size());
  try {
    const KeptText settings = kept_settings(old_text, GENERATED_SETTINGS, [](const zpx::json& e) {
      return e.is_string() && e.get<std::string>().rfind("Bash(", 0) == 0;
    });
    // Whatever was kept, the result is a JSON object again.
    const auto parsed = zpx::parse_json(settings.text);
    check(parsed.has_value() && parsed->is_object());
    (void)kept_notes(old_text, new_text);
  } catch (const zpx::Error&) {
    // A refusal with its reason is an outcome, not a fault.
  }
  const std::vector<std::string_view> before = split_lines(old_text);
  const std::vector<std::string_view> after = split_lines(new_text);
  replays(before, after, diff_lines(before, after));
  const TextDiff diff = unified_diff(old_text, new_text, "current/x", "new/x");
  check(diff.lines.empty() == (old_text == new_text));
  return 0;
}
