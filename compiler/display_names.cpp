#include "compiler/display_names.h"

#include "base/error.h"
#include "base/value.h"
#include "compiler/language.h"
#include "compiler/project_data.h"

namespace zpx::compiler {
namespace {

// Mapping keys are texts, so only a text id can have an English name; the others never reach
// the overlay.
bool may_have_english_name(const json& id, std::string_view lang) {
  return is_english(lang) && id.is_string();
}

// The English name under the text `id` in `names`, or nullptr; an empty or non-text name counts
// as none.
const std::string* english_name(const json& names, const json& id, std::string_view key) {
  if (!names.is_object()) {
    throw Error(std::string(OVERLAY_FILE) + ": " + std::string(key) + " is not a mapping of ids");
  }
  const json* name = member(names, id.get_ref<const std::string&>());
  if (name == nullptr || !name->is_string() || name->get_ref<const std::string&>().empty()) {
    return nullptr;
  }
  return &name->get_ref<const std::string&>();
}

}  // namespace

std::string role_name(const RoleEntry& role, std::string_view lang, const EnglishOverlay& overlay) {
  if (may_have_english_name(role.id, lang)) {
    if (const std::string* name = english_name(overlay.roles(), role.id, "roles")) return *name;
  }
  return display_text(role.name);
}

std::string skill_name(const SkillEntry& skill, std::string_view lang,
                       const EnglishOverlay& overlay) {
  if (may_have_english_name(skill.id, lang)) {
    if (const std::string* name = english_name(overlay.skills(), skill.id, "skills")) return *name;
  }
  return display_text(skill.name);
}

}  // namespace zpx::compiler
