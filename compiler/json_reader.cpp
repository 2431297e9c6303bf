#include "compiler/json_reader.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "compiler/error.h"
#include "compiler/text.h"

namespace zpx {
namespace {

struct Failure {
  std::size_t offset;
  std::string message;
};

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  json document() {
    skip_space();
    json value = parse_value(0);
    skip_space();
    if (pos_ != text_.size()) fail("extra data after the JSON value");
    return value;
  }

 private:
  [[noreturn]] void fail(std::string message) const { throw Failure{pos_, std::move(message)}; }

  bool at_end() const { return pos_ >= text_.size(); }
  char peek() const { return at_end() ? '\0' : text_[pos_]; }

  void skip_space() {
    while (!at_end()) {
      const char c = text_[pos_];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
      ++pos_;
    }
  }

  bool consume_word(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  json parse_value(int depth) {
    if (depth >= kMaxJsonDepth) fail("nesting too deep");
    switch (peek()) {
      case '{':
        return parse_object(depth);
      case '[':
        return parse_array(depth);
      case '"':
        return json(parse_string());
      case 't':
        if (consume_word("true")) return json(true);
        break;
      case 'f':
        if (consume_word("false")) return json(false);
        break;
      case 'n':
        if (consume_word("null")) return json(nullptr);
        break;
      case 'N':
        if (consume_word("NaN")) return json(std::numeric_limits<double>::quiet_NaN());
        break;
      case 'I':
        if (consume_word("Infinity")) return json(std::numeric_limits<double>::infinity());
        break;
      default:
        if (peek() == '-' || (peek() >= '0' && peek() <= '9')) return parse_number();
        break;
    }
    if (at_end()) fail("unexpected end of text, expected a value");
    fail("expected a value");
  }

  json parse_object(int depth) {
    ++pos_;  // '{'
    json object = json::object();
    auto& members = object.get_ref<json::object_t&>();
    // ordered_map looks members up linearly; an index keeps large objects linear to read.
    std::unordered_map<std::string, std::size_t> index;
    skip_space();
    if (peek() == '}') {
      ++pos_;
      return object;
    }
    while (true) {
      skip_space();
      if (peek() != '"') fail("expected a member name in double quotes");
      std::string key = parse_string();
      skip_space();
      if (peek() != ':') fail("expected ':' after a member name");
      ++pos_;
      skip_space();
      json value = parse_value(depth + 1);
      auto [it, fresh] = index.try_emplace(key, members.size());
      if (fresh) {
        static_cast<std::vector<std::pair<const std::string, json>>&>(members).emplace_back(
            std::move(key), std::move(value));
      } else {
        members.begin()[static_cast<std::ptrdiff_t>(it->second)].second = std::move(value);
      }
      skip_space();
      if (peek() == ',') {
        ++pos_;
        continue;
      }
      if (peek() == '}') {
        ++pos_;
        return object;
      }
      fail("expected ',' or '}' in an object");
    }
  }

  json parse_array(int depth) {
    ++pos_;  // '['
    json array = json::array();
    skip_space();
    if (peek() == ']') {
      ++pos_;
      return array;
    }
    while (true) {
      skip_space();
      array.push_back(parse_value(depth + 1));
      skip_space();
      if (peek() == ',') {
        ++pos_;
        continue;
      }
      if (peek() == ']') {
        ++pos_;
        return array;
      }
      fail("expected ',' or ']' in a list");
    }
  }

  unsigned parse_hex4() {
    if (pos_ + 4 > text_.size()) fail("incomplete \\u escape");
    unsigned value = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text_[pos_++];
      value <<= 4;
      if (c >= '0' && c <= '9') value |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f') value |= static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') value |= static_cast<unsigned>(c - 'A' + 10);
      else fail("invalid \\u escape");
    }
    return value;
  }

  static void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  std::string parse_string() {
    ++pos_;  // opening quote
    std::string out;
    while (true) {
      if (at_end()) fail("unterminated string");
      const char c = text_[pos_];
      if (c == '"') {
        ++pos_;
        return out;
      }
      if (static_cast<unsigned char>(c) < 0x20) fail("raw control character in a string");
      if (c != '\\') {
        // Copy the plain run up to the next quote, escape or control character at once.
        std::size_t end = pos_ + 1;
        while (end < text_.size() && text_[end] != '"' && text_[end] != '\\' &&
               static_cast<unsigned char>(text_[end]) >= 0x20) {
          ++end;
        }
        out.append(text_.substr(pos_, end - pos_));
        pos_ = end;
        continue;
      }
      ++pos_;
      if (at_end()) fail("unterminated string");
      const char e = text_[pos_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          char32_t cp = parse_hex4();
          if (cp >= 0xD800 && cp <= 0xDBFF && text_.substr(pos_, 2) == "\\u") {
            const std::size_t save = pos_;
            pos_ += 2;
            const unsigned low = parse_hex4();
            if (low >= 0xDC00 && low <= 0xDFFF) {
              cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            } else {
              pos_ = save;
            }
          }
          // A lone surrogate has no UTF-8 form.
          if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
          append_utf8(out, cp);
          break;
        }
        default:
          --pos_;
          fail("invalid escape in a string");
      }
    }
  }

  json parse_number() {
    const std::size_t start = pos_;
    if (peek() == '-') {
      ++pos_;
      if (consume_word("Infinity")) return json(-std::numeric_limits<double>::infinity());
    }
    if (peek() == '0') {
      ++pos_;
    } else if (peek() >= '1' && peek() <= '9') {
      while (peek() >= '0' && peek() <= '9') ++pos_;
    } else {
      fail("invalid number");
    }
    bool integral = true;
    if (peek() == '.') {
      integral = false;
      ++pos_;
      if (!(peek() >= '0' && peek() <= '9')) fail("invalid number");
      while (peek() >= '0' && peek() <= '9') ++pos_;
    }
    if (peek() == 'e' || peek() == 'E') {
      integral = false;
      ++pos_;
      if (peek() == '+' || peek() == '-') ++pos_;
      if (!(peek() >= '0' && peek() <= '9')) fail("invalid number");
      while (peek() >= '0' && peek() <= '9') ++pos_;
    }
    const std::string_view digits = text_.substr(start, pos_ - start);
    if (integral) {
      std::int64_t signed_value = 0;
      auto r = std::from_chars(digits.data(), digits.data() + digits.size(), signed_value);
      if (r.ec == std::errc() && r.ptr == digits.data() + digits.size()) return json(signed_value);
      std::uint64_t unsigned_value = 0;
      r = std::from_chars(digits.data(), digits.data() + digits.size(), unsigned_value);
      if (r.ec == std::errc() && r.ptr == digits.data() + digits.size()) return json(unsigned_value);
    }
    // strtod needs a terminated copy; it also takes care of integers too large for 64 bits.
    const std::string copy(digits);
    return json(std::strtod(copy.c_str(), nullptr));
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

std::optional<json> parse_json(std::string_view text, JsonParseError* error) {
  try {
    return Reader(text).document();
  } catch (const Failure& failure) {
    if (error != nullptr) {
      const TextPosition at = position_of(text, failure.offset);
      *error = JsonParseError{at.line, at.column, failure.message};
    }
    return std::nullopt;
  }
}

json parse_json_or_throw(std::string_view text, const std::string& context) {
  JsonParseError error;
  std::optional<json> value = parse_json(text, &error);
  if (!value) {
    throw Error(context + ": line " + std::to_string(error.line) + ", column " +
                std::to_string(error.column) + ": " + error.message);
  }
  return std::move(*value);
}

}  // namespace zpx
