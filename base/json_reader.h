// The JSON reader of the program: standard JSON plus the bare words NaN, Infinity and
// -Infinity; members keep the order of the text, a repeated member keeps its first place and
// takes its last value; raw control characters in strings are rejected.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"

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

// For values that are written out again and that the program does not own: with `keep_text`,
// every number (NaN and the infinities included) and every string holding a lone surrogate
// escape is a binary value of subtype KEPT_TEXT_SUBTYPE holding its token exactly as written
// (a string's quotes included), and a member name holding one is KEPT_NAME_MARK followed by
// its token; no decoded name begins with that byte, which is never part of UTF-8.
struct JsonReading {
  bool keep_text = false;
};
inline constexpr std::uint8_t KEPT_TEXT_SUBTYPE = 1;
inline constexpr std::string_view KEPT_NAME_MARK = "\xFF";

std::optional<json> parse_json(std::string_view text, JsonParseError* error,
                               const JsonReading& reading);

// The same, failing with zpx::Error "{context}: line L, column C: {message}".
json parse_json_or_throw(std::string_view text, const std::string& context);

}  // namespace zpx
