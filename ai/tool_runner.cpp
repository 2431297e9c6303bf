#include "ai/tool_runner.h"

#include <exception>
#include <vector>

#include "ai/last_json.h"
#include "ai/tool_lookup.h"
#include "ai/tool_process.h"
#include "base/text.h"

namespace zpx::ai {
namespace {

// CR LF and lone CR to LF, in place: the text may be tens of megabytes.
void normalize_in_place(std::string& text) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      text[kept++] = '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      text[kept++] = text[i];
    }
  }
  text.resize(kept);
}

std::string decoded(std::string_view bytes) {
  std::string text = decode_utf8_lenient(bytes);
  normalize_in_place(text);
  return text;
}

}  // namespace

std::string answer_text(ProcessOutput output) {
  std::string text = decoded(output.out);
  std::string().swap(output.out);
  text += '\n';
  text += decoded(output.err);
  return text;
}

std::optional<json> _run_one(std::string_view tool, std::string_view prompt,
                             const RunSettings& settings) {
  const ToolRow* row = tool_row(tool);
  if (row == nullptr) return std::nullopt;
  try {
    const std::optional<std::string> program = find_tool(row->tool);
    if (!program) return std::nullopt;
    const std::vector<std::string> args(row->args.begin(), row->args.end());
    std::optional<ProcessOutput> output = run_process(*program, args, prompt, row->tool, settings);
    if (!output) return std::nullopt;
    return _last_json(answer_text(std::move(*output)));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<json> _run_ai(std::string_view prompt, const RunSettings& settings) {
  for (const ToolRow& row : AI_ARGS) {
    std::optional<json> result = _run_one(row.tool, prompt, settings);
    if (result && result->is_object() && !result->empty()) return result;
  }
  return std::nullopt;
}

}  // namespace zpx::ai
