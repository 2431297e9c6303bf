// Which rules of the catalogue apply to a platform.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/json.h"

namespace zpx::compiler {

// A rule's engine or ptype value against the wanted text: a list matches when it holds "any"
// or `want`; text when it is "any" or `want`; anything else never.
bool _match(const json& v, std::string_view want);

// The rules that apply, in catalogue order. A rule with a set preset needs that same preset.
std::vector<json> select_rules(const std::vector<json>& rules, std::string_view engine,
                               std::string_view ptype,
                               const std::optional<std::string>& preset = std::nullopt);

}  // namespace zpx::compiler
