// The records that move between the compiler, the AI assistance and the front ends.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/json.h"

namespace zpx::compiler {

struct Profile {
  std::string platform = "game";
  bool monetized = false;
  bool accounts = false;
  bool backend = false;
  bool multiplayer = false;
};

// Names and icons pass through as the data holds them (text expected, null kept).
struct SkillEntry {
  json id;
  json name;
  std::string verdict;
  std::string target;
};

struct RoleEntry {
  std::string domain;
  json name;
  json icon;
  std::optional<json> rank;
  std::vector<SkillEntry> skills;
  // The role's `id` as the data holds it, null when absent: the key of its English name. Last,
  // so that the fields before it keep their places.
  json id = nullptr;
};

// (verdict, target) of each skill. Keyed by the id's JSON form, so the text "7" and the number 7
// stay apart as they do in the data.
struct EcosystemMap {
  std::unordered_map<std::string, std::pair<std::string, std::string>> by_id;

  const std::pair<std::string, std::string>* find(const json& skill_id) const;
  void put(const json& skill_id, std::string verdict, std::string target);
};

struct ProjectData {
  json blueprint;           // the content of config/roles.json
  std::vector<json> rules;  // RuleAtom mappings
  std::vector<json> atoms;  // SettingsAtom mappings
  EcosystemMap ecosystem;
};

// The documents in their fixed order: CLAUDE.md, .claude/settings.json, ZPX_SETUP.md.
using DocumentList = std::vector<std::pair<std::string, std::string>>;

struct CompileResult {
  std::vector<RoleEntry> roles;
  json coverage = json::array();
  DocumentList files;
  std::size_t rule_count = 0;
  // The files of the other agents named, from the same rules and deny values; written after
  // `files`. Empty when no agent is named.
  DocumentList agent_files;
};

}  // namespace zpx::compiler
