#include "ai/compact_json.h"

#include <cmath>

#include "base/text.h"

namespace zpx::ai {
namespace {

void append_text(std::string& out, const std::string& text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\t':
        out += "\\t";
        continue;
      case '\b':
        out += "\\b";
        continue;
      case '\f':
        out += "\\f";
        continue;
      default:
        break;
    }
    // The other controls as escapes: DEL and the C1 controls need none in JSON but would reach
    // the terminal raw, and an escape is plain text that reads back the same.
    if (const std::size_t length = control_at(text, i)) {
      const char32_t code = control_code(text, i);
      out += "\\u00";
      out += kHex[(code >> 4) & 0x0F];
      out += kHex[code & 0x0F];
      i += length - 1;
    } else {
      out += c;
    }
  }
  out += '"';
}

void append_float(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "NaN";
  } else if (std::isinf(value)) {
    out += value > 0 ? "Infinity" : "-Infinity";
  } else {
    // nlohmann's shortest round-trip form, with ".0" on whole numbers.
    out += json(value).dump();
  }
}

void append(std::string& out, const json& value) {
  switch (value.type()) {
    case json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [name, member] : value.items()) {
        if (!first) out += ", ";
        first = false;
        append_text(out, name);
        out += ": ";
        append(out, member);
      }
      out += '}';
      break;
    }
    case json::value_t::array: {
      out += '[';
      bool first = true;
      for (const json& element : value) {
        if (!first) out += ", ";
        first = false;
        append(out, element);
      }
      out += ']';
      break;
    }
    case json::value_t::string:
      append_text(out, value.get_ref<const std::string&>());
      break;
    case json::value_t::boolean:
      out += value.get<bool>() ? "true" : "false";
      break;
    case json::value_t::number_integer:
      out += std::to_string(value.get<std::int64_t>());
      break;
    case json::value_t::number_unsigned:
      out += std::to_string(value.get<std::uint64_t>());
      break;
    case json::value_t::number_float:
      append_float(out, value.get<double>());
      break;
    case json::value_t::null:
    case json::value_t::discarded:
    case json::value_t::binary:
      out += "null";
      break;
  }
}

}  // namespace

std::string compact_json(const json& value) {
  std::string out;
  append(out, value);
  return out;
}

}  // namespace zpx::ai
