#include "compiler/kept_edits.h"

#include <algorithm>

#include "compiler/error.h"
#include "compiler/json_reader.h"
#include "compiler/project_data.h"
#include "compiler/text.h"
#include "compiler/text_file.h"
#include "compiler/value.h"
#include "compiler/yaml_module.h"

namespace zpx::compiler {
namespace {

constexpr std::string_view PERMISSIONS = "permissions";
constexpr std::string_view DENY = "deny";
constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
constexpr std::string_view REPLACED_WHOLE =
    ", so none of its members are kept: the generated settings replace it whole";

std::string dumped(const json& document) {
  return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

// Sets `key` in its place when `object` has it, else at the end.
void put(json& object, std::string_view key, json value) {
  object[std::string(key)] = std::move(value);
}

bool holds(const json& list, const json& entry) {
  return list.is_array() && std::find(list.begin(), list.end(), entry) != list.end();
}

// The deny list of the new settings: the generated entries, then the user's.
json merged_denies(const json* old_denies, const json& new_denies, const ShippedDeny& shipped) {
  json denies = new_denies.is_array() ? new_denies : json::array();
  if (old_denies == nullptr || !old_denies->is_array()) return denies;
  for (const json& entry : *old_denies) {
    if (!holds(new_denies, entry) && !shipped(entry)) denies.push_back(entry);
  }
  return denies;
}

// The permissions member: the user's members in their places, the program's set.
json merged_permissions(const json& old_permissions, const json& new_permissions,
                        const ShippedDeny& shipped, std::optional<std::string>& note) {
  json permissions = old_permissions.is_object() ? old_permissions : json::object();
  if (!old_permissions.is_object()) {
    note = "its \"permissions\" is not an object, so the generated one takes its place";
  }
  const json* old_denies = member(permissions, DENY);
  if (old_denies != nullptr && !old_denies->is_array()) {
    note = "its \"permissions.deny\" is not a list, so the generated one takes its place";
  }
  const json no_denies = json::array();
  const json* new_denies = member(new_permissions, DENY);
  json denies = merged_denies(old_denies, new_denies ? *new_denies : no_denies, shipped);
  if (new_permissions.is_object()) {
    for (const auto& [key, value] : new_permissions.items()) {
      if (key != DENY) put(permissions, key, value);
    }
  }
  if (!denies.empty()) {
    put(permissions, DENY, std::move(denies));
  } else {
    permissions.erase(std::string(DENY));
  }
  return permissions;
}

}  // namespace

KeptText kept_settings(std::string_view current, std::string_view generated,
                       const ShippedDeny& shipped) {
  if (current.starts_with(BYTE_ORDER_MARK)) current.remove_prefix(BYTE_ORDER_MARK.size());
  JsonParseError error{};
  const std::optional<json> old_document = parse_json(current, &error);
  if (!old_document) {
    return {std::string(generated), "is not valid JSON (line " + std::to_string(error.line) +
                                        ", column " + std::to_string(error.column) + ": " +
                                        error.message + ")" + std::string(REPLACED_WHOLE)};
  }
  if (!old_document->is_object()) {
    return {std::string(generated), "is not a JSON object" + std::string(REPLACED_WHOLE)};
  }
  const json new_document = parse_json_or_throw(generated, "the generated settings");

  KeptText kept;
  json document = *old_document;
  for (const auto& [key, value] : new_document.items()) {
    if (key != PERMISSIONS) put(document, key, value);
  }
  const json* old_permissions = member(document, PERMISSIONS);
  const json* new_permissions = member(new_document, PERMISSIONS);
  // Permissions that are no object are the user's business until the program has its own.
  const bool old_object = old_permissions != nullptr && old_permissions->is_object();
  if (old_object || new_permissions != nullptr) {
    const bool only_denies =
        old_object && old_permissions->size() == 1 && old_permissions->contains(std::string(DENY));
    json permissions =
        merged_permissions(old_permissions != nullptr ? *old_permissions : json::object(),
                           new_permissions ? *new_permissions : json::object(), shipped, kept.note);
    // A permissions object is the user's only when it held more than the deny list.
    if (permissions.empty() && (old_permissions == nullptr || only_denies)) {
      document.erase(std::string(PERMISSIONS));
    } else {
      put(document, PERMISSIONS, std::move(permissions));
    }
  }
  kept.text = document == new_document ? std::string(generated) : dumped(document);
  return kept;
}

KeptText kept_notes(std::string_view current, std::string_view generated) {
  KeptText kept{std::string(generated), std::nullopt};
  std::string block;
  std::size_t opened_at = 0;  // the line of an open block's marker; 0 while none is open
  std::size_t line_number = 0;
  for (std::size_t start = 0; start < current.size();) {
    const std::size_t end = std::min(current.find('\n', start), current.size());
    const std::string_view line = current.substr(start, end - start);
    start = end + 1;
    ++line_number;
    const std::string_view bare = trim(line);
    if (opened_at == 0) {
      if (bare != KEEP_OPEN) continue;
      opened_at = line_number;
    }
    block.append(line).push_back('\n');
    if (bare == KEEP_CLOSE) {
      kept.text.append("\n").append(block);
      block.clear();
      opened_at = 0;
    }
  }
  if (opened_at != 0) {
    kept.note = "line " + std::to_string(opened_at) + " opens a kept block with " +
                std::string(KEEP_OPEN) + " that no " + std::string(KEEP_CLOSE) +
                " closes, so the lines after it are not kept";
  }
  return kept;
}

std::vector<json> shipped_denies(const std::filesystem::path& base) {
  const json document = load_yaml(read_text_file(base / ATOMS_FILE, ATOMS_FILE), ATOMS_FILE);
  std::vector<json> denies;
  const json* atoms = member(document, "atoms");
  if (atoms == nullptr || !atoms->is_array()) return denies;
  for (const json& atom : *atoms) {
    const json* kind = member(atom, "kind");
    const json* value = member(atom, "value");
    if (kind != nullptr && is_text(*kind, "deny") && value != nullptr) denies.push_back(*value);
  }
  return denies;
}

}  // namespace zpx::compiler
