// The text of a rule's field in an output language.
#pragma once

#include <string_view>

#include "base/json.h"

namespace zpx::compiler {

// The field ("rule", "why" or "detail") of rule `r` in `lang`: for English the value in the
// rule's overlay entry when that entry is set and holds the field non-null (empty text too),
// else the rule's own; null when absent. `overlay` is the overlay's rules, read only for
// English. Fails with zpx::Error when an English lookup meets an overlay that is no mapping.
json _atom(const json& r, std::string_view field, std::string_view lang, const json& overlay);

}  // namespace zpx::compiler
