// The last JSON object that a brace count finds in a text.
#pragma once

#include <optional>
#include <string_view>

#include "base/json.h"

namespace zpx::ai {

// Scans the UTF-8 text once, counting braces without regard to JSON strings; every outermost
// brace span is a candidate, parsed at most once with the program's JSON reader. The last
// candidate that parses, or nothing. Malformed UTF-8 inside a span reads as U+FFFD.
// The leading underscore does not mean private: the window, the fuzzers and the benchmarks call
// it too; the name is kept as it is known.
std::optional<json> _last_json(std::string_view text);

}  // namespace zpx::ai
