// Version values: the whole numbers of a version text, and their order. No Qt, so that the
// executable can use the program version too.
#pragma once

#include <compare>
#include <string>
#include <vector>

#include "base/json.h"
#include "update/program_version.h"

namespace zpx::update {

// The program version.
inline constexpr const char* VERSION = ZPX_PROGRAM_VERSION;

// One whole number of a version, of any size.
struct VersionNumber {
  bool negative = false;     // never for zero
  std::string digits = "0";  // decimal, without leading zeros

  friend bool operator==(const VersionNumber&, const VersionNumber&) = default;
  friend std::strong_ordering operator<=>(const VersionNumber& a, const VersionNumber& b);
};

// Compares element by element; when one is a beginning of the other, the shorter is smaller.
using VersionValue = std::vector<VersionNumber>;

// The version value of `s`: a text, or a JSON number by its decimal form, trimmed and split at
// every "."; each part a decimal whole number, a sign and white space around it allowed. Any
// other value, or any part that is no such number, gives (0).
VersionValue _ver_tuple(const json& s);

// "(0, 8, 3)".
std::string to_string(const VersionValue& value);

// True when the version value of `version` is greater than that of the program version.
bool is_newer(const json& version);

}  // namespace zpx::update
