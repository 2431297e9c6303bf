#include "app/headless_run.h"

#include <ostream>

#include "app/console.h"
#include "app/qt_module.h"
#include "compiler/documents.h"
#include "compiler/roles.h"
#include "compiler/text_file.h"
#include "compiler/value.h"

namespace zpx::app {
namespace {

constexpr const char* INFERENCE_FAILED = "codex 추론 실패/없음.";

using compiler::CompileResult;
using compiler::Profile;

Profile profile_from_options(const Options& options) {
  return Profile{options.platform, options.monetized, options.accounts, options.backend,
                 options.multiplayer};
}

void print_summary(const CompileResult& result, std::ostream& out) {
  out << "직종 " << result.roles.size() << "개 · 규칙 " << result.rule_count << "개\n";
  for (const compiler::RoleEntry& role : result.roles) {
    out << "  " << display_text(role.icon) << " " << display_text(role.name) << " (" << role.domain
        << ") — " << role.skills.size() << "스킬\n";
  }
}

void print_coverage(const json& coverage, std::ostream& out) {
  if (!coverage.is_array() || coverage.empty()) return;
  std::size_t gaps = 0;
  for (const json& item : coverage) {
    if (item.is_object() && is_text(item.value("verdict", json()), "gap")) ++gaps;
  }
  out << "커버리지 점검 (갭 " << gaps << "개):\n";
  for (const std::string& line : compiler::coverage_lines(coverage)) out << "  " << line << "\n";
}

void print_written(const std::vector<std::string>& files, const std::string& target,
                   std::ostream& out) {
  out << "작성: ";
  for (std::size_t i = 0; i < files.size(); ++i) out << (i == 0 ? "" : ", ") << files[i];
  out << " → " << target << "\n";
}

}  // namespace

int run_headless(const Options& options, std::ostream& out, std::ostream& err) {
  try {
    json coverage = json::array();
    Profile profile = profile_from_options(options);
    std::string name = options.name;
    if (options.describe && !options.describe->empty()) {
      const QtModuleApi& qt = qt_module();
      const bool show_waiting = stderr_is_terminal();
      const std::optional<json> inferred = qt.infer_profile(*options.describe, show_waiting);
      if (!inferred) {
        out << INFERENCE_FAILED << "\n";
        return 1;
      }
      out << "추론: " << qt.compact_json(*inferred) << "\n";
      profile = qt.profile_from(*inferred);
      // A name the answer holds wins, even an empty one.
      if (const json* inferred_name = member(*inferred, "name"))
        name = display_text(*inferred_name);
      if (!options.no_coverage) {
        const std::vector<compiler::RoleEntry> roles = compiler::roles_of(profile);
        const json emphasis =
            member_set(*inferred, "emphasis") ? (*inferred)["emphasis"] : json::array();
        coverage = qt.coverage_check(emphasis, roles, show_waiting);
      }
    }
    const CompileResult result =
        compiler::compile_env(profile, name, std::nullopt, coverage, options.lang);
    print_summary(result, out);
    print_coverage(result.coverage, out);
    if (options.target && !options.target->empty()) {
      const std::vector<std::string> files =
          compiler::write_env(utf8_path(*options.target), result);
      print_written(files, *options.target, out);
    }
    out.flush();
    return 0;
  } catch (const std::exception& e) {
    out.flush();
    err << "zpx-env: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace zpx::app
