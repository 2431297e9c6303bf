// The text form of a coverage list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

namespace zpx::compiler {

// One display text per item of `coverage` that is a mapping; nothing for a value that is not
// a set list. Never fails on missing keys.
std::vector<std::string> coverage_lines(const json& coverage, std::string_view lang = "ko");

}  // namespace zpx::compiler
