// The permission settings, .claude/settings.json, and the deny values every agent's files
// share.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "compiler/types.h"

namespace zpx::compiler {

// The deny values of the atoms in `scope` (a platform) whose traits `profile` has, in
// catalogue order, duplicates kept: what the permission settings and every agent's files deny.
json denied_values(const std::vector<json>& atoms, std::string_view scope, const Profile& profile);

// The permission settings: the deny values of the atoms in `scope` (a platform) whose traits
// `profile` has (its platform is not read here) as JSON, or "{}\n" when there are none.
std::string compile_settings(const std::vector<json>& atoms, std::string_view scope,
                             const Profile& profile);

}  // namespace zpx::compiler
