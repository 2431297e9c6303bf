// The four yes/no traits of a profile under the names the data files give them, and the
// `traits` member with which a rule or a deny atom asks for them.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "compiler/types.h"

namespace zpx::compiler {

struct TraitRow {
  std::string_view name;
  bool Profile::*flag;
};

inline constexpr std::array<TraitRow, 4> TRAITS = {{
    {"monetized", &Profile::monetized},
    {"accounts", &Profile::accounts},
    {"backend", &Profile::backend},
    {"multiplayer", &Profile::multiplayer},
}};

// True when `entry` has no `traits`, or the profile has every trait its list names (an empty
// list names none). A value that check_traits refuses is never met.
bool has_traits(const json& entry, const Profile& profile);

// Refuses every entry of `entries` (the list `list` of `file`) whose `traits` is present but is
// not a list of texts, or names a trait outside TRAITS. Fails with zpx::Error naming the file,
// the entry by its place and its `label` member (the rule's id, the atom's value), and what is
// wrong.
void check_traits(const std::vector<json>& entries, std::string_view file, std::string_view list,
                  std::string_view label);

}  // namespace zpx::compiler
