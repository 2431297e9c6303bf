#include "compiler/atom_text.h"

#include "base/error.h"
#include "base/value.h"
#include "compiler/language.h"
#include "compiler/project_data.h"

namespace zpx::compiler {
namespace {

json own_field(const json& r, std::string_view field) {
  const json* value = member(r, field);
  return value == nullptr ? json() : *value;
}

// The rule's overlay entry, or nullptr. Overlay keys are texts, so only a text id can match.
const json* overlay_entry(const json& r, const json& overlay) {
  if (!overlay.is_object()) {
    throw Error(std::string(OVERLAY_FILE) + ": rules is not a mapping of rule ids");
  }
  const json* id = member(r, "id");
  if (id == nullptr || !id->is_string()) return nullptr;
  return member(overlay, id->get_ref<const std::string&>());
}

}  // namespace

json _atom(const json& r, std::string_view field, std::string_view lang, const json& overlay) {
  if (!is_english(lang)) return own_field(r, field);
  const json* entry = overlay_entry(r, overlay);
  if (entry != nullptr && is_set(*entry)) {
    const json* value = member(*entry, field);
    if (value != nullptr && !value->is_null()) return *value;
  }
  return own_field(r, field);
}

}  // namespace zpx::compiler
