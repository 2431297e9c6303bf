#include "compiler/coverage_lines.h"

#include "base/text.h"
#include "base/value.h"
#include "compiler/labels.h"
#include "compiler/language.h"

namespace zpx::compiler {
namespace {

// The members come from an AI tool's answer: shown without the controls they may hold.
std::string member_shown(const json& item, std::string_view key) {
  return controls_replaced(member_text(item, key));
}

constexpr Bilingual DISAGREEMENT = {"교차검증 불일치", "cross-check disagreement"};
constexpr Bilingual CONSERVATIVE_PICK = {"보수적 채택", "conservative pick"};
constexpr Bilingual RESOLVE_WORD = {"해소", "resolve"};
constexpr Bilingual BLOCKS_MARKER = {"[착수 차단]", "[BLOCKS START]"};
constexpr std::string_view FIX_LINE_START = "\n     → ";

std::string verdict_part(const json& item, std::string_view lang) {
  const json* verdict = member(item, "verdict");
  const std::optional<CoverageVerdict> row =
      verdict == nullptr ? std::nullopt : coverage_verdict(*verdict, lang);
  const std::string label = row ? std::string(row->label) : member_shown(item, "verdict");
  const std::string_view icon = row ? row->icon : OTHER_VERDICT_ICON;
  return std::string(icon) + " " + member_shown(item, "focus") + " — " + label;
}

// Only an explicit false is a disagreement; null means one tool alone named the focus.
std::string disagreement_part(const json& item, std::string_view lang) {
  const json* agree = member(item, "agree");
  if (agree == nullptr || !agree->is_boolean() || agree->get<bool>()) return "";
  return "  " + std::string(GAP_ICON) + std::string(DISAGREEMENT.in(lang)) + "(" +
         member_shown(item, "conflict") + " → " + std::string(CONSERVATIVE_PICK.in(lang)) + ")";
}

// The blocks marker only ever stands beside a fix.
std::string fix_part(const json& item, std::string_view lang) {
  const json* verdict = member(item, "verdict");
  if (verdict == nullptr || !is_text(*verdict, "gap") || !member_set(item, "fix")) return "";
  std::string part = std::string(FIX_LINE_START) + std::string(RESOLVE_WORD.in(lang)) + ": " +
                     member_shown(item, "fix");
  if (member_set(item, "blocks")) part += " " + std::string(BLOCKS_MARKER.in(lang));
  return part;
}

std::string coverage_line(const json& item, std::string_view lang) {
  std::string line = verdict_part(item, lang);
  if (member_set(item, "by")) line += " (" + member_shown(item, "by") + ")";
  line += disagreement_part(item, lang);
  if (member_set(item, "note")) line += " · " + member_shown(item, "note");
  line += fix_part(item, lang);
  return line;
}

}  // namespace

std::vector<std::string> coverage_lines(const json& coverage, std::string_view lang) {
  std::vector<std::string> lines;
  // A mapping would iterate as its values; only a list holds items.
  if (!coverage.is_array()) return lines;
  for (const json& item : coverage) {
    if (item.is_object()) lines.push_back(coverage_line(item, lang));
  }
  return lines;
}

}  // namespace zpx::compiler
