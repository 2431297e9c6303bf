#include "app/headless_run.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cstdlib>
#include <memory>
#include <ostream>

#include "app/colour.h"
#include "app/console.h"
#include "app/qt_module.h"
#include "base/text.h"
#include "base/text_file.h"
#include "base/value.h"
#include "compiler/compile_env.h"
#include "compiler/coverage_facts.h"
#include "compiler/coverage_lines.h"
#include "compiler/line_diff.h"
#include "compiler/project_data.h"
#include "compiler/roles.h"
#include "compiler/write_env.h"

namespace zpx::app {
namespace {

// How --show-diff prints: in colour, and with a document's control characters made visible
// (for a terminal, which they would steer; a pipe gets the exact bytes, for patch). The same
// visible form holds for the paths and names in every line on standard output
// (`visible_controls`) and in the errors and notes on standard error (`visible_error_controls`).
struct DiffLook {
  bool colour = false;
  bool visible_controls = false;
  bool visible_error_controls = false;
};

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
  out << "커버리지 점검 (갭 " << compiler::gap_count(coverage) << "개):\n";
  for (const std::string& line : compiler::coverage_lines(coverage)) out << "  " << line << "\n";
}

// Red and green as the terminal's palette has them, then back to its own colours.
constexpr std::string_view REMOVED_COLOUR = "\x1b[31m";
constexpr std::string_view ADDED_COLOUR = "\x1b[32m";
constexpr std::string_view PLAIN_COLOUR = "\x1b[0m";

// The line of each document after its diff.
constexpr std::string_view UNCHANGED = "변경 없음";
std::string changed_lines(std::size_t added, std::size_t removed) {
  return "추가 " + std::to_string(added) + "줄 · 삭제 " + std::to_string(removed) + "줄";
}

// The label of each side of a document's diff, after the two-part form of `diff -u a/ b/`, so
// that `patch -p1` in the target applies it.
constexpr std::string_view CURRENT_SIDE = "current/";
constexpr std::string_view NEW_SIDE = "new/";

// A line as a terminal may take it: a path from outside never steers it.
std::string shown(const std::string& text, bool visible) {
  return visible ? controls_shown(text) : text;
}

// Edits in the target that cannot be kept are told where errors go, the run going on.
compiler::KeptEditsSource noting_on(const compiler::DataSource& data, std::ostream& err,
                                    bool visible) {
  return {data.base, data.yaml, [&err, visible](const compiler::EditNote& note) {
            err << "zpx-env: " << shown(note.en, visible) << "\n";
          }};
}

void print_diff_line(const compiler::DiffLine& line, const DiffLook& look, std::ostream& out) {
  using Kind = compiler::DiffLine::Kind;
  const bool red = line.kind == Kind::removed, green = line.kind == Kind::added;
  // A cloned repository's document must not retitle, clear or write the clipboard of its
  // reviewer's terminal.
  const std::string text = shown(line.text, look.visible_controls);
  if (look.colour && (red || green)) {
    out << (red ? REMOVED_COLOUR : ADDED_COLOUR) << text << PLAIN_COLOUR << "\n";
  } else {
    out << text << "\n";
  }
}

// --show-diff prints each change and a line per document; --verify alone the names of those
// that would change. Nothing is written either way.
int compare(const Options& options, const compiler::DataSource& data, const CompileResult& result,
            std::ostream& out, std::ostream& err, const DiffLook& look) {
  const std::vector<compiler::PlannedDocument> planned = compiler::planned_env(
      utf8_path(*options.target), result, noting_on(data, err, look.visible_error_controls));
  bool stale = false;
  std::vector<std::string> counts;
  for (const compiler::PlannedDocument& document : planned) {
    const bool changes = !document.current || *document.current != document.text;
    stale = stale || changes;
    if (!options.show_diff) {
      if (changes) out << document.name << "\n";
      continue;
    }
    // Printed as it is found: a large document's diff is never held whole.
    const compiler::DiffCounts diff = compiler::unified_diff(
        document.current.value_or(""), document.text, std::string(CURRENT_SIDE) + document.name,
        std::string(NEW_SIDE) + document.name,
        [&look, &out](const compiler::DiffLine& line) { print_diff_line(line, look, out); });
    counts.push_back(document.name + ": " +
                     (changes ? changed_lines(diff.added, diff.removed) : std::string(UNCHANGED)));
  }
  for (const std::string& line : counts) out << line << "\n";
  out.flush();
  return options.verify && stale ? 1 : 0;
}

void print_written(const std::vector<std::string>& files, const std::string& target,
                   std::ostream& out) {
  out << "작성: ";
  for (std::size_t i = 0; i < files.size(); ++i) out << (i == 0 ? "" : ", ") << files[i];
  out << " → " << target << "\n";
}

}  // namespace

int run_headless(const Options& options, const compiler::DataSource& data, std::ostream& out,
                 std::ostream& err) {
#ifdef __GLIBC__
  // A run grows its heap to about a megabyte and ends: asked for in one piece and never given
  // back in between, it takes one brk where it took seven and two more to shrink.
  ::mallopt(M_TOP_PAD, 1 << 20);
  ::mallopt(M_TRIM_THRESHOLD, 16 << 20);
#endif
  const char* no_colour = std::getenv("NO_COLOR");
  DiffLook look;
  look.colour = stdout_shows_colour() && (no_colour == nullptr || *no_colour == '\0');
  look.visible_controls = stdout_is_terminal();
  look.visible_error_controls = stderr_is_terminal();
  // --verify tells "could not check" from "out of date", as diff and cmp do.
  const int failed = options.verify ? 2 : 1;
  try {
    json coverage = json::array();
    Profile profile = profile_from_options(options);
    std::string name = options.name;
    if (options.describe && !options.describe->empty()) {
      const QtModuleApi& qt = qt_module();
      const bool show_waiting = stderr_is_terminal();
      std::vector<std::string> why;
      const std::optional<json> inferred =
          value_of(qt.infer_profile(*options.describe, show_waiting, why));
      if (!inferred) {
        out << INFERENCE_FAILED << "\n";
        out.flush();
        for (const std::string& line : why) err << "zpx-env: " << line << "\n";
        return failed;
      }
      if (!options.verify || options.show_diff) {
        out << "추론: " << value_of(qt.compact_json(*inferred)) << "\n";
      }
      profile = value_of(qt.profile_from(*inferred));
      // A name the answer holds wins, even an empty one; a tool's controls never reach a
      // document.
      if (const json* inferred_name = member(*inferred, "name")) {
        name = controls_replaced(display_text(*inferred_name));
      }
      if (!options.no_coverage) {
        const std::vector<compiler::RoleEntry> roles =
            compiler::roles_of(data.base, data.yaml, profile);
        coverage = value_of(
            qt.coverage_check(compiler::emphasis_of(*inferred), roles, data.overlay, show_waiting));
      }
    }
    const std::vector<compiler::Agent> agents =
        options.for_agents ? compiler::agents_from(*options.for_agents).agents
                           : std::vector<compiler::Agent>{};
    compiler::GuardRequest guard{options.guard, json::array()};
    if (options.target && !options.target->empty()) {
      guard.own_denied = compiler::own_denied_at(utf8_path(*options.target));
    }
    // Left to the end of the process, which takes it back at once: freeing the rules and the
    // blueprint value by value cost 2 % of a run. Reachable to the end, for leak checkers.
    static auto* const loaded = new std::vector<std::unique_ptr<compiler::ProjectData>>();
    loaded->push_back(
        std::make_unique<compiler::ProjectData>(compiler::_load(data.base, data.yaml)));
    const CompileResult result = compiler::compile_env(
        data, *loaded->back(), profile, name, std::nullopt, coverage, options.lang, agents, guard);
    if (options.show_diff || options.verify) return compare(options, data, result, out, err, look);
    print_summary(result, out);
    print_coverage(result.coverage, out);
    if (options.target && !options.target->empty()) {
      const std::vector<std::string> files = compiler::write_env(
          utf8_path(*options.target), result, noting_on(data, err, look.visible_error_controls));
      print_written(files, shown(*options.target, look.visible_controls), out);
    }
    out.flush();
    return 0;
  } catch (const std::exception& e) {
    out.flush();
    err << "zpx-env: " << shown(e.what(), look.visible_error_controls) << "\n";
    return failed;
  }
}

}  // namespace zpx::app
