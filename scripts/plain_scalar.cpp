#include "plain_scalar.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "json_text.h"

namespace zpx::tolbrin {

namespace {

struct Word {
  std::string_view yaml;
  std::string_view json;
};

// The core schema's words; an empty plain scalar is null too.
constexpr Word kWords[] = {
    {"", "null"},          {"~", "null"},          {"null", "null"},       {"Null", "null"},
    {"NULL", "null"},      {"true", "true"},       {"True", "true"},       {"TRUE", "true"},
    {"false", "false"},    {"False", "false"},     {"FALSE", "false"},     {".inf", "Infinity"},
    {".Inf", "Infinity"},  {".INF", "Infinity"},   {"+.inf", "Infinity"},  {"+.Inf", "Infinity"},
    {"+.INF", "Infinity"}, {"-.inf", "-Infinity"}, {"-.Inf", "-Infinity"}, {"-.INF", "-Infinity"},
    {".nan", "NaN"},       {".NaN", "NaN"},        {".NAN", "NaN"},
};

struct Radix {
  std::string_view prefix;
  unsigned base;
};

constexpr Radix kRadixes[] = {{"0o", 8}, {"0x", 16}};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The value of `c` as a digit in `base`, or `base` itself when it is not one.
unsigned digit_value(char c, unsigned base) {
  unsigned value = base;
  if (is_digit(c)) {
    value = static_cast<unsigned>(c - '0');
  } else if (c >= 'a' && c <= 'f') {
    value = static_cast<unsigned>(c - 'a') + 10;
  } else if (c >= 'A' && c <= 'F') {
    value = static_cast<unsigned>(c - 'A') + 10;
  }
  return value < base ? value : base;
}

bool all_digits(std::string_view text, unsigned base) {
  return !text.empty() && std::all_of(text.begin(), text.end(),
                                      [base](char c) { return digit_value(c, base) < base; });
}

std::string_view without_leading_zeros(std::string_view digits) {
  std::size_t first = digits.find_first_not_of('0');
  return first == std::string_view::npos ? std::string_view("0") : digits.substr(first);
}

// Arbitrary precision, so a literal wider than 64 bits still keeps its value.
std::string to_decimal(std::string_view digits, unsigned base) {
  constexpr std::uint64_t kLimb = 1'000'000'000;
  std::vector<std::uint64_t> limbs{0};  // nine decimal digits each, least significant first
  for (char c : digits) {
    std::uint64_t carry = digit_value(c, base);
    for (std::uint64_t& limb : limbs) {
      std::uint64_t value = limb * base + carry;
      limb = value % kLimb;
      carry = value / kLimb;
    }
    if (carry != 0) limbs.push_back(carry);
  }
  std::string out = std::to_string(limbs.back());
  for (auto limb = limbs.rbegin() + 1; limb != limbs.rend(); ++limb) {
    std::string part = std::to_string(*limb);
    out.append(9 - part.size(), '0');
    out += part;
  }
  return out;
}

// Beyond this many bits a number is past the largest double, which the program reads every
// integer wider than 64 bits as: it is infinite there, however many more digits follow.
constexpr std::size_t kDoubleBits = 1024;

std::size_t bit_length(std::string_view digits, unsigned base) {
  const unsigned bits_per_digit = base == 16 ? 4 : 3;
  unsigned first = digit_value(digits.front(), base);
  std::size_t bits = 0;
  while (first != 0) {
    ++bits;
    first >>= 1;
  }
  return bits + (digits.size() - 1) * bits_per_digit;
}

std::optional<std::string> integer_json(std::string_view text) {
  for (const Radix& radix : kRadixes) {
    if (text.starts_with(radix.prefix) && all_digits(text.substr(2), radix.base)) {
      const std::string_view digits = without_leading_zeros(text.substr(2));
      // The conversion costs the square of the length; past a double's range its result is
      // known without it.
      if (bit_length(digits, radix.base) > kDoubleBits) return std::string("Infinity");
      return to_decimal(digits, radix.base);
    }
  }
  bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) text.remove_prefix(1);
  if (!all_digits(text, 10)) return std::nullopt;
  std::string_view digits = without_leading_zeros(text);
  // An integer has no negative zero.
  return (negative && digits != "0" ? "-" : "") + std::string(digits);
}

// [-+]?(\.[0-9]+|[0-9]+(\.[0-9]*)?)([eE][-+]?[0-9]+)?, rewritten in JSON's stricter grammar.
std::optional<std::string> float_json(std::string_view text) {
  std::size_t at = 0;
  auto skip_digits = [&text](std::size_t from) {
    while (from < text.size() && is_digit(text[from])) ++from;
    return from;
  };
  std::string out;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
    if (text[at] == '-') out += '-';
    ++at;
  }
  std::size_t whole_end = skip_digits(at);
  std::string_view whole = text.substr(at, whole_end - at);
  at = whole_end;
  bool has_point = at < text.size() && text[at] == '.';
  std::string_view fraction;
  if (has_point) {
    std::size_t fraction_end = skip_digits(at + 1);
    fraction = text.substr(at + 1, fraction_end - at - 1);
    at = fraction_end;
  }
  if (whole.empty() && fraction.empty()) return std::nullopt;
  std::string_view exponent;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    std::size_t digits_at = at + 1;
    if (digits_at < text.size() && (text[digits_at] == '-' || text[digits_at] == '+')) ++digits_at;
    std::size_t exponent_end = skip_digits(digits_at);
    if (exponent_end == digits_at) return std::nullopt;
    exponent = text.substr(at, exponent_end - at);
    at = exponent_end;
  }
  if (at != text.size()) return std::nullopt;
  out += without_leading_zeros(whole);
  if (has_point) {
    out += '.';
    out += fraction.empty() ? std::string_view("0") : fraction;
  }
  out += exponent;
  return out;
}

}  // namespace

std::string plain_scalar_json(std::string_view text) {
  for (const Word& word : kWords) {
    if (word.yaml == text) return std::string(word.json);
  }
  if (auto number = integer_json(text)) return *number;
  if (auto number = float_json(text)) return *number;
  std::string out;
  append_json_string(out, text);
  return out;
}

}  // namespace zpx::tolbrin
