// The setup guide, ZPX_SETUP.md.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "compiler/overlay.h"
#include "compiler/types.h"

namespace zpx::compiler {

// The setup guide. `coverage` is a coverage list or null; English names of roles and skills
// come from `overlay` (role_name, skill_name). Fails with zpx::Error for a platform outside the
// three, and as role_name does.
std::string build_setup_md(const std::vector<RoleEntry>& roles, std::string_view name,
                           std::string_view platform, const json& coverage, std::string_view lang,
                           const EnglishOverlay& overlay);

}  // namespace zpx::compiler
