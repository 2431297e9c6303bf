// The JSON reader of the program: standard JSON plus the bare words NaN, Infinity and
// -Infinity; members keep the order of the text, a repeated member keeps its first place and
// takes its last value; raw control characters in strings are rejected.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "compiler/json.h"

namespace zpx {

// Nesting deeper than this is a parse failure, never a stack overflow.
inline constexpr int kMaxJsonDepth = 512;

struct JsonParseError {
  std::size_t line;
  std::size_t column;
  std::string message;
};

// Parses exactly one JSON value (white space around it allowed) from valid UTF-8 text.
std::optional<json> parse_json(std::string_view text, JsonParseError* error = nullptr);

// The same, failing with zpx::Error "{context}: line L, column C: {message}".
json parse_json_or_throw(std::string_view text, const std::string& context);

}  // namespace zpx
