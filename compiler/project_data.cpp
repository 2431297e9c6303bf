#include "compiler/project_data.h"

#include <string_view>
#include <system_error>

#include "base/error.h"
#include "base/json_reader.h"
#include "base/text_file.h"
#include "base/value.h"
#include "compiler/json_twin.h"
#include "compiler/traits.h"

namespace zpx::compiler {
namespace {

// The file's text as read_text_file gives it; with `as_read`, its bytes as read_file_bytes gives
// them, for a YAML file whose check waits for its twin. A missing file is told with where it was
// looked for, asked only when the read failed: the data files are read on every run.
std::string read_data_file(const std::filesystem::path& base, const char* name,
                           bool as_read = false) {
  const std::filesystem::path path = base / name;
  try {
    return as_read ? read_file_bytes(path, name) : read_text_file(path, name);
  } catch (const Error&) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
      throw Error(std::string(name) + ": file not found (looked for " + shown_path(path) + ")");
    }
    throw;
  }
}

// A document that is not set counts as an empty mapping; any other non-mapping is an error.
json as_document(json document, const char* name) {
  if (!is_set(document)) return json::object();
  if (!document.is_object()) throw Error(std::string(name) + ": the document is not a mapping");
  return document;
}

// The top-level list `key`: empty when absent, an error when present but not a list of mappings.
std::vector<json> top_level_list(json document, std::string_view key, const char* name) {
  json* value =
      document.is_object() && document.contains(key) ? &document[std::string(key)] : nullptr;
  if (value == nullptr) return {};
  const std::string where = std::string(name) + ": " + std::string(key);
  if (!value->is_array()) throw Error(where + " is not a list");
  std::vector<json> items;
  items.reserve(value->size());
  for (std::size_t i = 0; i < value->size(); ++i) {
    if (!(*value)[i].is_object()) {
      throw Error(where + "[" + std::to_string(i) + "] is not a mapping");
    }
    items.push_back(std::move((*value)[i]));
  }
  return items;
}

json load_yaml_file(const std::filesystem::path& base, const char* name, const YamlLoader& yaml) {
  std::string bytes = read_data_file(base, name, true);
  return as_document(read_yaml_data(yaml, std::move(bytes), base, name), name);
}

json load_blueprint(const std::filesystem::path& base) {
  std::string text = read_data_file(base, ROLES_FILE);
  std::string_view body = text;
  // Editors on Windows like to start files with a byte-order mark; it carries nothing.
  if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);
  json document = parse_json_or_throw(body, ROLES_FILE);
  if (!document.is_object())
    throw Error(std::string(ROLES_FILE) + ": the document is not an object");
  return document;
}

EcosystemMap load_registry(const std::filesystem::path& base, const YamlLoader& yaml) {
  EcosystemMap map;
  std::error_code ec;
  if (!std::filesystem::exists(base / REGISTRY_FILE, ec)) return map;
  const std::vector<json> skills =
      top_level_list(load_yaml_file(base, REGISTRY_FILE, yaml), "skills", REGISTRY_FILE);
  for (std::size_t i = 0; i < skills.size(); ++i) {
    const json& entry = skills[i];
    if (!member_set(entry, "ecosystem")) continue;
    const json* id = member(entry, "id");
    if (id == nullptr) {
      throw Error(std::string(REGISTRY_FILE) + ": skills[" + std::to_string(i) +
                  "] has an ecosystem but no id");
    }
    const std::string ecosystem = display_text(entry["ecosystem"]);
    const std::size_t colon = ecosystem.find(':');
    if (colon == std::string::npos) {
      map.put(*id, ecosystem, "");
    } else {
      map.put(*id, ecosystem.substr(0, colon), ecosystem.substr(colon + 1));
    }
  }
  return map;
}

// The map's key of a skill id: a text id as itself after an "s", which no JSON form of another
// value begins with; serializing every id cost as much as reading the registry.
std::string id_key(const json& skill_id) {
  if (skill_id.is_string()) return "s" + skill_id.get_ref<const std::string&>();
  return skill_id.dump();
}

}  // namespace

const std::pair<std::string, std::string>* EcosystemMap::find(const json& skill_id) const {
  auto it = by_id.find(id_key(skill_id));
  return it == by_id.end() ? nullptr : &it->second;
}

void EcosystemMap::put(const json& skill_id, std::string verdict, std::string target) {
  by_id[id_key(skill_id)] = {std::move(verdict), std::move(target)};
}

ProjectData _load(const std::filesystem::path& base, const YamlLoader& yaml) {
  ProjectData data;
  data.blueprint = load_blueprint(base);
  data.rules = top_level_list(load_yaml_file(base, RULES_FILE, yaml), "rules", RULES_FILE);
  check_traits(data.rules, RULES_FILE, "rules", "id");
  data.atoms = top_level_list(load_yaml_file(base, ATOMS_FILE, yaml), "atoms", ATOMS_FILE);
  check_traits(data.atoms, ATOMS_FILE, "atoms", "value");
  data.ecosystem = load_registry(base, yaml);
  return data;
}

}  // namespace zpx::compiler
