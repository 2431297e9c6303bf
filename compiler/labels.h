// The documents' fixed tables: category and domain labels, coverage icons and labels, skill
// tags, quarrun packs.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json.h"
#include "compiler/language.h"

namespace zpx::compiler {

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

}  // namespace zpx::compiler
