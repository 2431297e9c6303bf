// The merge of two tools' coverage lists and their text form, on any pair of JSON answers:
// a list, or the error the merge gives for what it cannot take — never a crash.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ai/coverage_check.h"
#include "ai/coverage_merge.h"
#include "ai/last_json.h"
#include "base/error.h"
#include "base/text.h"
#include "compiler/coverage_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text =
      zpx::decode_utf8_lenient(std::string_view(reinterpret_cast<const char*>(data), size));
  // The two answers are the halves of the input, split at the first NUL-free "|||".
  const std::size_t cut = text.find("|||");
  const std::string first = text.substr(0, cut);
  const std::string second = cut == std::string::npos ? std::string() : text.substr(cut + 3);
  const zpx::json a = zpx::ai::_extract_cov(zpx::ai::_last_json(first));
  const zpx::json b = zpx::ai::_extract_cov(zpx::ai::_last_json(second));
  if (!a.is_array() || !b.is_array()) std::abort();
  if (a.empty() || b.empty()) return 0;
  try {
    const zpx::json merged = zpx::ai::_merge_coverage(a, b);
    if (!merged.is_array() || merged.size() > a.size() + b.size()) std::abort();
    for (const char* lang : {"ko", "en"}) zpx::compiler::coverage_lines(merged, lang);
  } catch (const zpx::Error&) {
    // A focus that is no text, or verdicts that cannot be ranked: the merge says so.
  }
  return 0;
}
