// The three documents of an environment (CLAUDE.md, .claude/settings.json, ZPX_SETUP.md),
// their fixed tables, the text form of a coverage list, and writing them with backups.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json.h"
#include "compiler/agents/agent.h"
#include "compiler/kept_edits.h"
#include "compiler/overlay.h"
#include "compiler/types.h"

namespace zpx::compiler {

// True only for exactly "en"; every other language value means Korean.
constexpr bool is_english(std::string_view lang) { return lang == "en"; }

// A fixed text in both output languages.
struct Bilingual {
  std::string_view ko;
  std::string_view en;

  constexpr std::string_view in(std::string_view lang) const { return is_english(lang) ? en : ko; }
};

// A key of a fixed table and its text.
struct Label {
  std::string_view key;
  std::string_view text;
};

// The text of `key` in a table of labels, or nothing when the table lacks it.
template <std::size_t N>
constexpr std::optional<std::string_view> label_of(const std::array<Label, N>& table,
                                                   std::string_view key) {
  for (const Label& row : table) {
    if (row.key == key) return row.text;
  }
  return std::nullopt;
}

// The order of the groups of the rules document.
inline constexpr std::array<std::string_view, 8> CATEGORY_ORDER = {
    "safety",       "forbidden", "process",        "naming",
    "coding-style", "tooling",   "response-style", "workflow"};

inline constexpr std::array<Label, 8> CAT_LBL = {{
    {"safety", "안전"},
    {"forbidden", "금지 사항"},
    {"process", "작업 방식"},
    {"naming", "네이밍"},
    {"coding-style", "코딩 스타일"},
    {"tooling", "도구"},
    {"response-style", "응답 스타일"},
    {"workflow", "워크플로우"},
}};

inline constexpr std::array<Label, 8> CAT_LBL_EN = {{
    {"safety", "Safety"},
    {"forbidden", "Forbidden"},
    {"process", "How to work"},
    {"naming", "Naming"},
    {"coding-style", "Coding style"},
    {"tooling", "Tooling"},
    {"response-style", "Response style"},
    {"workflow", "Workflow"},
}};

inline constexpr std::array<Label, 5> DOM_LBL = {{
    {"common", "공통"},
    {"cross", "횡단"},
    {"game", "게임"},
    {"web", "웹"},
    {"app", "앱"},
}};

inline constexpr std::array<Label, 5> DOM_LBL_EN = {{
    {"common", "Common"},
    {"cross", "Cross"},
    {"game", "Game"},
    {"web", "Web"},
    {"app", "App"},
}};

// U+26A0 U+FE0F: the gap icon wherever a document shows it.
inline constexpr std::string_view GAP_ICON = "\u26A0\uFE0F";

inline constexpr std::array<Label, 3> COV_ICON = {{
    {"role", "✅"},
    {"ecosystem", "🔌"},
    {"gap", GAP_ICON},
}};

inline constexpr std::array<Label, 3> COV_LBL = {{
    {"role", "직종 스킬로 덮임"},
    {"ecosystem", "생태계로 덮임"},
    {"gap", "갭 — 스킬 필요"},
}};

inline constexpr std::array<Label, 3> COV_LBL_EN = {{
    {"role", "covered by a role skill"},
    {"ecosystem", "covered by the ecosystem"},
    {"gap", "gap — needs a skill"},
}};

// The icon of every other verdict, an absent one included; such verdicts have no label.
inline constexpr std::string_view OTHER_VERDICT_ICON = "•";

struct SkillTagRow {
  std::string_view verdict;
  Bilingual tag;
};

// The setup guide's tag of a skill by its ecosystem verdict; other verdicts have none.
inline constexpr std::array<SkillTagRow, 3> SKILL_TAGS = {{
    {"delegate", {"생태계", "ecosystem"}},
    {"partial", {"델타", "delta"}},
    {"keep", {"고유", "own"}},
}};

struct QuarrunPackRow {
  std::string_view platform;
  std::string_view pack;
};

inline constexpr std::array<QuarrunPackRow, 3> QUARRUN_PACKS = {{
    {"game", "quarrun-game"},
    {"web", "quarrun-web"},
    {"app", "quarrun-app"},
}};

// The label of a category key of CATEGORY_ORDER, or nothing for any other key.
constexpr std::optional<std::string_view> category_label(std::string_view key,
                                                         std::string_view lang) {
  return label_of(is_english(lang) ? CAT_LBL_EN : CAT_LBL, key);
}

// The label of a role domain, or nothing for any other domain.
constexpr std::optional<std::string_view> domain_label(std::string_view domain,
                                                       std::string_view lang) {
  return label_of(is_english(lang) ? DOM_LBL_EN : DOM_LBL, domain);
}

// The icon and the label of a coverage verdict, or nothing for any other value (not text
// included).
struct CoverageVerdict {
  std::string_view icon;
  std::string_view label;
};
inline std::optional<CoverageVerdict> coverage_verdict(const json& verdict, std::string_view lang) {
  if (!verdict.is_string()) return std::nullopt;
  const std::string& text = verdict.get_ref<const std::string&>();
  const auto icon = label_of(COV_ICON, text);
  if (!icon) return std::nullopt;
  return CoverageVerdict{*icon, *label_of(is_english(lang) ? COV_LBL_EN : COV_LBL, text)};
}

// The tag of a skill's verdict, or nothing when the verdict has none.
constexpr std::optional<std::string_view> skill_tag(std::string_view verdict,
                                                    std::string_view lang) {
  for (const SkillTagRow& row : SKILL_TAGS) {
    if (row.verdict == verdict) return row.tag.in(lang);
  }
  return std::nullopt;
}

// The quarrun pack of a platform. Fails with zpx::Error for a platform outside the three.
inline std::string_view quarrun_pack(std::string_view platform) {
  for (const QuarrunPackRow& row : QUARRUN_PACKS) {
    if (row.platform == platform) return row.pack;
  }
  throw Error("unknown platform \"" + std::string(platform) + "\" (expected game, web or app)");
}

// The relative names of the documents, in their fixed order.
inline constexpr std::string_view CLAUDE_MD = "CLAUDE.md";
inline constexpr std::string_view SETTINGS_JSON = ".claude/settings.json";
inline constexpr std::string_view SETUP_MD = "ZPX_SETUP.md";

// The field ("rule", "why" or "detail") of rule `r` in `lang`: for English the value in the
// rule's overlay entry when that entry is set and holds the field non-null (empty text too),
// else the rule's own; null when absent. `overlay` is the overlay's rules, read only for
// English. Fails with zpx::Error when an English lookup meets an overlay that is no mapping.
json _atom(const json& r, std::string_view field, std::string_view lang, const json& overlay);

// The same with the program's overlay (_rules_i18n), which only English reads.
json _atom(const json& r, std::string_view field, std::string_view lang);

// The rules document of the selected rules, ending in one line feed. `overlay` as for _atom.
std::string compile_claude_md(const std::vector<json>& selected, std::string_view name,
                              std::string_view engine, std::string_view ptype,
                              std::string_view lang, const json& overlay);

// The same with the program's overlay, which only English reads.
std::string compile_claude_md(const std::vector<json>& selected, std::string_view name,
                              std::string_view engine, std::string_view ptype,
                              std::string_view lang = "ko");

// The deny values of the atoms in `scope` (a platform) whose traits `profile` has, in
// catalogue order, duplicates kept: what the permission settings and every agent's files deny.
json denied_values(const std::vector<json>& atoms, std::string_view scope, const Profile& profile);

// The permission settings: the deny values of the atoms in `scope` (a platform) whose traits
// `profile` has (its platform is not read here) as JSON, or "{}\n" when there are none.
std::string compile_settings(const std::vector<json>& atoms, std::string_view scope,
                             const Profile& profile);

// The setup guide. `coverage` is a coverage list or null; English names of roles and skills
// come from `overlay` (role_name, skill_name). Fails with zpx::Error for a platform outside the
// three, and as role_name does.
std::string build_setup_md(const std::vector<RoleEntry>& roles, std::string_view name,
                           std::string_view platform, const json& coverage, std::string_view lang,
                           const EnglishOverlay& overlay);

// The same with the program's overlay, which only English reads.
std::string build_setup_md(const std::vector<RoleEntry>& roles, std::string_view name,
                           std::string_view platform, const json& coverage,
                           std::string_view lang = "ko");

// One display text per item of `coverage` that is a mapping; nothing for a value that is not
// a set list. Never fails on missing keys.
std::vector<std::string> coverage_lines(const json& coverage, std::string_view lang = "ko");

// Where compile_env reads from: the resource base folder and the English overlay (nullptr
// means the program's own, english_overlay).
struct DataSource {
  std::filesystem::path base;
  const EnglishOverlay* overlay = nullptr;
};

// Loads the data under `source.base` and renders the three documents; writes nothing. A
// `coverage` that is not set (null by default) gives an empty coverage list. Each of `agents`
// adds its files to agent_files and its section to the end of the setup guide. Fails as _load
// does, and with zpx::Error for a platform outside the three.
CompileResult compile_env(const DataSource& source, const Profile& profile, std::string_view name,
                          const std::optional<std::string>& preset = std::nullopt,
                          const json& coverage = json(), std::string_view lang = "ko",
                          const std::vector<Agent>& agents = {});

// The same from the program's resource base and overlay.
CompileResult compile_env(const Profile& profile, std::string_view name,
                          const std::optional<std::string>& preset = std::nullopt,
                          const json& coverage = json(), std::string_view lang = "ko",
                          const std::vector<Agent>& agents = {});

// Writes every document of `result` under `target` (UTF-8, the platform's line ends), keeping
// the bytes of each file it replaces as "<name>.bak". The user's edits in an existing settings
// file and CLAUDE.md are kept (kept_settings, kept_notes), with the catalogue of the program's
// resource base, and notes on them go to standard error. Every check on the three documents
// and their backups runs before the first file is replaced, so a refused run changes nothing;
// the new texts and backups are all on disk before any takes its place. Returns the relative
// names written, in order. Fails with zpx::Error naming the file; a failure after the first
// replacement (the system refusing a rename) also names what was and was not replaced.
std::vector<std::string> write_env(const std::filesystem::path& target,
                                   const CompileResult& result);

// Where writing finds the catalogue of permission atoms that tells the program's deny entries
// of other profiles from the user's (empty: the program's resource base), and whom it tells
// what it did with the user's edits in an existing document (each note begins with the file's
// path).
struct KeptEditsSource {
  std::filesystem::path base;
  std::function<void(const EditNote&)> note;
};

// The same with the catalogue and the notes of `source`.
std::vector<std::string> write_env(const std::filesystem::path& target, const CompileResult& result,
                                   const KeptEditsSource& source);

// One document under a target: the file's text there now (nothing when there is none) and the
// text that writing would put in its place.
struct PlannedDocument {
  std::string name;
  std::optional<std::string> current;
  std::string text;
};

// The documents of `result` as write_env would leave them under `target`, in order; writes
// nothing, not even a folder. Fails with zpx::Error naming the file as write_env does before
// writing it: a link out of the target, no regular file, a text it cannot read, a new text
// larger than a document may be.
std::vector<PlannedDocument> planned_env(const std::filesystem::path& target,
                                         const CompileResult& result,
                                         const KeptEditsSource& source);

}  // namespace zpx::compiler
