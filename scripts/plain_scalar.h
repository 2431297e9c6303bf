// Typing of plain YAML scalars.
#pragma once

#include <string>
#include <string_view>

namespace zpx::tolbrin {

// Returns the JSON text of a plain scalar as the YAML 1.2 core schema types it: null, true or
// false, a number (Infinity, -Infinity and NaN for the .inf and .nan forms), else a string.
std::string plain_scalar_json(std::string_view text);

}  // namespace zpx::tolbrin
