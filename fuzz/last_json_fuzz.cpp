// The answer scan on arbitrary bytes, decoded as a tool's output is: an object or nothing.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ai/last_json.h"
#include "base/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = zpx::normalize_line_ends(
      zpx::decode_utf8_lenient(std::string_view(reinterpret_cast<const char*>(data), size)));
  const std::optional<zpx::json> found = zpx::ai::_last_json(text);
  if (found && !found->is_object()) std::abort();
  return 0;
}
