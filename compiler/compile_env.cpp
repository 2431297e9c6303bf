#include "base/value.h"
#include "compiler/agents/agent_documents.h"
#include "compiler/documents.h"
#include "compiler/project_data.h"
#include "compiler/resource_base.h"
#include "compiler/roles.h"
#include "compiler/rules.h"

namespace zpx::compiler {
namespace {

// Korean must never read the overlay file, so it is asked for only for English.
const json& overlay_for(const DataSource& source, std::string_view lang) {
  static const json none = json::object();
  if (!is_english(lang)) return none;
  return source.overlay != nullptr ? source.overlay->rules() : _rules_i18n();
}

}  // namespace

CompileResult compile_env(const DataSource& source, const Profile& profile, std::string_view name,
                          const std::optional<std::string>& preset, const json& coverage,
                          std::string_view lang, const std::vector<Agent>& agents) {
  const ProjectData data = _load(source.base);
  CompileResult result;
  result.roles = roles_for(data.blueprint, data.ecosystem, profile);
  const PlatformRow platform = platform_row(profile.platform);
  const std::vector<json> selected =
      select_rules(data.rules, platform.engine, platform.ptype, profile, preset);
  if (is_set(coverage)) result.coverage = coverage;
  result.files = {
      {std::string(CLAUDE_MD), compile_claude_md(selected, name, platform.engine, platform.ptype,
                                                 lang, overlay_for(source, lang))},
      {std::string(SETTINGS_JSON), compile_settings(data.atoms, profile.platform, profile)},
      {std::string(SETUP_MD),
       build_setup_md(result.roles, name, profile.platform, result.coverage, lang,
                      source.overlay != nullptr ? *source.overlay : english_overlay())},
  };
  result.rule_count = selected.size();
  if (!agents.empty()) {
    const std::vector<RuleGroup> groups = rule_groups(selected, lang, overlay_for(source, lang));
    const json denied = denied_values(data.atoms, profile.platform, profile);
    const AgentInput input{name,   platform.engine,   platform.ptype, lang, profile,
                           groups, result.rule_count, denied,         agents};
    AgentOutput output = agent_output(input);
    result.files.back().second += output.setup_sections;
    result.agent_files = std::move(output.files);
  }
  return result;
}

CompileResult compile_env(const Profile& profile, std::string_view name,
                          const std::optional<std::string>& preset, const json& coverage,
                          std::string_view lang, const std::vector<Agent>& agents) {
  return compile_env(DataSource{resource_base().dir, nullptr}, profile, name, preset, coverage,
                     lang, agents);
}

}  // namespace zpx::compiler
