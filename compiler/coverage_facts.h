// What the headless run and the window both read from an answer and from its coverage.
#pragma once

#include <cstddef>

#include "base/json.h"

namespace zpx::compiler {

// The answer's focus areas (its "emphasis" member) when set, else an empty list.
json emphasis_of(const json& answer);

// How many items of `coverage` are objects with the verdict "gap"; 0 when it is no list.
std::size_t gap_count(const json& coverage);

}  // namespace zpx::compiler
