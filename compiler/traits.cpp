#include "compiler/traits.h"

#include <string>

#include "base/error.h"
#include "base/value.h"

namespace zpx::compiler {
namespace {

const TraitRow* trait_named(const json& name) {
  if (!name.is_string()) return nullptr;
  for (const TraitRow& row : TRAITS) {
    if (name.get_ref<const std::string&>() == row.name) return &row;
  }
  return nullptr;
}

std::string known_traits() {
  std::string names;
  for (std::size_t i = 0; i < TRAITS.size(); ++i) {
    names += i == 0 ? "" : i + 1 == TRAITS.size() ? " or " : ", ";
    names += TRAITS[i].name;
  }
  return names;
}

// "config/rules.yaml: rules[3] ("safety-60-x")": the place first, so that an entry without its
// label is still found.
std::string entry_place(const json& entry, std::size_t index, std::string_view file,
                        std::string_view list, std::string_view label) {
  std::string place =
      std::string(file) + ": " + std::string(list) + "[" + std::to_string(index) + "]";
  if (const json* value = member(entry, label)) {
    place += " (" + value->dump(-1, ' ', false, json::error_handler_t::replace) + ")";
  }
  return place;
}

}  // namespace

bool has_traits(const json& entry, const Profile& profile) {
  const json* traits = member(entry, "traits");
  if (traits == nullptr) return true;
  if (!traits->is_array()) return false;
  for (const json& name : *traits) {
    const TraitRow* row = trait_named(name);
    if (row == nullptr || !(profile.*(row->flag))) return false;
  }
  return true;
}

void check_traits(const std::vector<json>& entries, std::string_view file, std::string_view list,
                  std::string_view label) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const json* traits = member(entries[i], "traits");
    if (traits == nullptr) continue;
    const auto error = [&](const std::string& what) {
      return Error(entry_place(entries[i], i, file, list, label) + ": " + what);
    };
    if (!traits->is_array()) throw error("traits is not a list of texts");
    for (const json& name : *traits) {
      if (!name.is_string()) throw error("traits is not a list of texts");
      if (trait_named(name) == nullptr) {
        throw error("traits names " + name.dump(-1, ' ', false, json::error_handler_t::replace) +
                    ", which is no trait (expected " + known_traits() + ")");
      }
    }
  }
}

}  // namespace zpx::compiler
