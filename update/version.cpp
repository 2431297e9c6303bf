/*
 * Turns a JSON value into a list of whole numbers and orders such lists, so that a version can be
 * compared with the program's own. The value first becomes text, which is then cut at the dots and
 * read part by part; one unreadable part discards the whole result in favour of the single zero.
 * Numbers stay as digit strings throughout, so no part can overflow, and the ordering relies on
 * the parser having removed leading zeros and the sign of zero.
 */
#include "update/version.h"

#include <charconv>
#include <optional>
#include <string_view>

#include "base/text.h"

namespace zpx::update {
namespace {

// The shortest text that reads back as `d`, positional for decimal exponents -4 to 15 with at
// least one fraction digit ("0.9", "1.0"), else in exponent form (which no version reads).
std::string float_text(double d) {
  char buffer[64];
  const auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::scientific);
  if (ec != std::errc()) return {};  // the buffer fits every double
  const std::string_view scientific(buffer, static_cast<std::size_t>(end - buffer));
  const std::size_t e = scientific.find('e');
  if (e == std::string_view::npos) return std::string(scientific);  // inf, nan
  int exponent = 0;
  // from_chars accepts a minus but no plus, so a "+" is stepped over: "1.25e+01" gives 1, "9e-01"
  // gives -1.
  std::from_chars(scientific.data() + e + 1 + (scientific[e + 1] == '+'), end, exponent);
  if (exponent < -4 || exponent >= 16) return std::string(scientific);
  std::string_view mantissa = scientific.substr(0, e);
  std::string sign;
  if (mantissa.front() == '-') {
    sign = "-";
    mantissa.remove_prefix(1);
  }
  std::string digits;
  for (char c : mantissa) {
    if (c != '.') digits += c;
  }
  std::string whole, fraction;
  if (exponent >= 0) {
    // 12.5 arrives as digits "125" with exponent 1, so two digits go before the point; 100 arrives
    // as "1" with exponent 2 and is padded to "100".
    const auto point = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() < point) digits.append(point - digits.size(), '0');
    whole = digits.substr(0, point);
    fraction = digits.substr(point);
  } else {
    whole = "0";
    // 0.05 is "5e-02": one zero, then "5", makes the fraction "05".
    fraction = std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  if (fraction.empty()) fraction = "0";
  return sign + whole + "." + fraction;
}

std::optional<std::string> version_text(const json& s) {
  switch (s.type()) {
    case json::value_t::string:
      return s.get<std::string>();
    case json::value_t::number_integer:
      return std::to_string(s.get<std::int64_t>());
    case json::value_t::number_unsigned:
      return std::to_string(s.get<std::uint64_t>());
    // A JSON number 1.10 becomes "1.1" and so (1, 1), while the string "1.10" gives (1, 10).
    case json::value_t::number_float:
      return float_text(s.get<double>());
    default:
      return std::nullopt;
  }
}

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

std::optional<VersionNumber> whole_number(std::string_view part) {
  part = trim(part);
  VersionNumber number;
  if (!part.empty() && (part.front() == '+' || part.front() == '-')) {
    number.negative = part.front() == '-';
    part.remove_prefix(1);
  }
  if (part.empty()) return std::nullopt;
  for (char c : part) {
    if (!is_ascii_digit(c)) return std::nullopt;
  }
  const std::size_t first = part.find_first_not_of('0');
  // A fresh value drops the sign, so "-0" and "000" both equal "0"; the defaulted equality needs
  // this.
  if (first == std::string_view::npos) return VersionNumber{};
  number.digits = std::string(part.substr(first));
  return number;
}

const VersionValue kNoVersion{VersionNumber{}};

}  // namespace

std::strong_ordering operator<=>(const VersionNumber& a, const VersionNumber& b) {
  if (a.negative != b.negative)
    return a.negative ? std::strong_ordering::less : std::strong_ordering::greater;
  // Without leading zeros, the longer magnitude is the greater one.
  std::strong_ordering magnitude = a.digits.size() <=> b.digits.size();
  // At equal length, text order of the digits is numeric order.
  if (magnitude == 0) magnitude = a.digits.compare(b.digits) <=> 0;
  return a.negative ? 0 <=> magnitude : magnitude;
}

VersionValue _ver_tuple(const json& s) {
  const std::optional<std::string> text = version_text(s);
  if (!text) return kNoVersion;
  const std::string_view trimmed = trim(*text);
  VersionValue value;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = trimmed.find('.', start);
    // Without a further dot the count is huge and substr stops at the end. After a trailing dot,
    // as in "1.", the last part is empty and the result is (0).
    const std::optional<VersionNumber> number = whole_number(trimmed.substr(start, dot - start));
    if (!number) return kNoVersion;
    value.push_back(*number);
    if (dot == std::string_view::npos) return value;
    start = dot + 1;
  }
}

std::string to_string(const VersionValue& value) {
  std::string out = "(";
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (i > 0) out += ", ";
    if (value[i].negative) out += '-';
    out += value[i].digits;
  }
  return out + ")";
}

// A longer list wins over its own beginning, so "1.0" counts as newer than "1". Unreadable input
// compares as (0) and does not throw here.
bool is_newer(const json& version) { return _ver_tuple(version) > _ver_tuple(json(VERSION)); }

}  // namespace zpx::update
