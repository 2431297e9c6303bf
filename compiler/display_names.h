// The names of roles and skills as an output language shows them.
#pragma once

#include <string>
#include <string_view>

#include "compiler/overlay.h"
#include "compiler/types.h"

namespace zpx::compiler {

// The role's name in `lang`. For "en": the text that the overlay's `roles` holds under the
// role's id, when that is non-empty text; otherwise, and for every other language, the role's
// own name. Shown as display_text shows a value (null as empty text). Korean never reads the
// overlay. Fails with zpx::Error when an English lookup meets a `roles` that is no mapping.
std::string role_name(const RoleEntry& role, std::string_view lang, const EnglishOverlay& overlay);

// The skill's name in `lang`, looked up by the skill's id in the overlay's `skills`, as
// role_name does.
std::string skill_name(const SkillEntry& skill, std::string_view lang,
                       const EnglishOverlay& overlay);

}  // namespace zpx::compiler
