#include "json_text.h"

namespace zpx::tolbrin {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// The escape for characters JSON spells with a letter, or '\0' when it has none.
char short_escape(char c) {
  switch (c) {
    case '"':
      return '"';
    case '\\':
      return '\\';
    case '\n':
      return 'n';
    case '\t':
      return 't';
    case '\r':
      return 'r';
    case '\b':
      return 'b';
    case '\f':
      return 'f';
    default:
      return '\0';
  }
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
  out.reserve(out.size() + text.size() + 2);
  out += '"';
  for (char c : text) {
    if (char letter = short_escape(c); letter != '\0') {
      out += '\\';
      out += letter;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      out += "\\u00";
      out += kHexDigits[static_cast<unsigned char>(c) >> 4];
      out += kHexDigits[static_cast<unsigned char>(c) & 0xF];
    } else {
      // UTF-8 bytes from 0x80 up land here because the unsigned cast keeps them from comparing as
      // negative.
      out += c;
    }
  }
  out += '"';
}

}  // namespace zpx::tolbrin
