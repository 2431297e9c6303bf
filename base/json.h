// The value type of everything read from data files, AI answers and coverage lists.
#pragma once

#include <nlohmann/json.hpp>

namespace zpx {

using json = nlohmann::ordered_json;

}  // namespace zpx
