#include "compiler/compile_env.h"

#include <algorithm>

#include "base/value.h"
#include "compiler/agents/agent_documents.h"
#include "compiler/document_names.h"
#include "compiler/guard/guard_files.h"
#include "compiler/language.h"
#include "compiler/project_data.h"
#include "compiler/roles.h"
#include "compiler/rules.h"
#include "compiler/rules_document.h"
#include "compiler/settings_document.h"
#include "compiler/setup_document.h"

namespace zpx::compiler {
namespace {

// Korean must never read the overlay file, so it is asked for only for English.
const json& overlay_for(const DataSource& source, std::string_view lang) {
  static const json none = json::object();
  if (!is_english(lang)) return none;
  return source.overlay.rules();
}

// The user's own deny values: those that no atom of the catalogue ships, for any profile. The
// catalogue's entries of another profile stay in the permission settings, but are not carried
// into the agents' files of this one.
json users_own(const json& denied, const std::vector<json>& atoms) {
  json own = json::array();
  if (!denied.is_array()) return own;
  for (const json& value : denied) {
    const bool shipped = std::any_of(atoms.begin(), atoms.end(), [&value](const json& atom) {
      const json* kind = member(atom, "kind");
      const json* shipped_value = member(atom, "value");
      return kind != nullptr && is_text(*kind, "deny") && shipped_value != nullptr &&
             *shipped_value == value;
    });
    if (!shipped) own.push_back(value);
  }
  return own;
}

}  // namespace

DocumentList env_documents(std::string claude_md, std::string settings, std::string setup_md) {
  DocumentList documents;
  documents.push_back({std::string(CLAUDE_MD), std::move(claude_md), Keeping::notes});
  documents.push_back({std::string(SETTINGS_JSON), std::move(settings), Keeping::settings});
  documents.push_back({std::string(SETUP_MD), std::move(setup_md)});
  documents.back().states_sizes = true;
  return documents;
}

CompileResult compile_env(const DataSource& source, const Profile& profile, std::string_view name,
                          const std::optional<std::string>& preset, const json& coverage,
                          std::string_view lang, const std::vector<Agent>& agents,
                          const GuardRequest& guard) {
  ProjectData data = _load(source.base, source.yaml);
  return compile_env(source, data, profile, name, preset, coverage, lang, agents, guard);
}

CompileResult compile_env(const DataSource& source, ProjectData& data, const Profile& profile,
                          std::string_view name, const std::optional<std::string>& preset,
                          const json& coverage, std::string_view lang,
                          const std::vector<Agent>& agents, const GuardRequest& guard) {
  CompileResult result;
  result.roles = roles_for(data.blueprint, data.ecosystem, profile);
  const PlatformRow platform = platform_row(profile.platform);
  data.rules =
      select_rules(std::move(data.rules), platform.engine, platform.ptype, profile, preset);
  const std::vector<json>& selected = data.rules;
  if (is_set(coverage)) result.coverage = coverage;
  result.files = env_documents(
      compile_claude_md(selected, name, platform.engine, platform.ptype, lang,
                        overlay_for(source, lang)),
      compile_settings(data.atoms, profile.platform, profile),
      build_setup_md(result.roles, name, profile.platform, result.coverage, lang, source.overlay));
  result.rule_count = selected.size();
  if (!agents.empty() || guard.on) {
    const std::vector<RuleGroup> groups = rule_groups(selected, lang, overlay_for(source, lang));
    json denied = denied_values(data.atoms, profile.platform, profile);
    denied = merged_denied(denied, users_own(guard.own_denied, data.atoms));
    const AgentInput input{name,   platform.engine,   platform.ptype, lang,   profile,
                           groups, result.rule_count, denied,         agents, guard.on};
    AgentOutput output = agent_output(input);
    result.files.back().text += output.setup_sections;
    result.agent_files = std::move(output.files);
    if (guard.on) {
      result.files[1].text = settings_with_guard(result.files[1].text);
      result.files.back().text += guard_setup_section(input);
      result.agent_files.push_back(guard_hook_document(input));
    }
  }
  return result;
}

}  // namespace zpx::compiler
