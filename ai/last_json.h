// The last JSON object that a brace count finds in a text.
#pragma once

#include <optional>
#include <string_view>

#include "compiler/json.h"

namespace zpx::ai {

// Scans the UTF-8 text once, counting braces without regard to JSON strings; every outermost
// brace span is a candidate, parsed at most once with the program's JSON reader. The last
// candidate that parses, or nothing. Malformed UTF-8 inside a span reads as U+FFFD.
std::optional<json> _last_json(std::string_view text);

}  // namespace zpx::ai
