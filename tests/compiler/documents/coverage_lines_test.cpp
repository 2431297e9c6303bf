#include <gtest/gtest.h>

#include "compiler/coverage_lines.h"

namespace zpx::testing {
namespace {

struct LinesCase {
  std::string name;
  std::string coverage;
  std::string lang;
  std::vector<std::string> expected;
};

void PrintTo(const LinesCase& c, std::ostream* out) { *out << c.name; }

class CoverageLines : public ::testing::TestWithParam<LinesCase> {};

TEST_P(CoverageLines, GivesTheTexts) {
  const LinesCase& c = GetParam();
  EXPECT_EQ(compiler::coverage_lines(json::parse(c.coverage), c.lang), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CoverageLines,
    ::testing::Values(
        LinesCase{"null_list", "null", "ko", {}}, LinesCase{"empty_list", "[]", "ko", {}},
        LinesCase{"a_mapping_is_no_list", R"({"focus": {"verdict": "role"}})", "ko", {}},
        LinesCase{"non_mappings_skipped",
                  R"(["text", 3, null, [], {"focus": "A", "verdict": "role"}])",
                  "ko",
                  {"✅ A — 직종 스킬로 덮임"}},
        LinesCase{"by_and_note",
                  R"([{"focus": "A", "verdict": "role", "by": "s1", "note": "이유"}])",
                  "ko",
                  {"✅ A — 직종 스킬로 덮임 (s1) · 이유"}},
        LinesCase{"by_and_note_not_set",
                  R"([{"focus": "A", "verdict": "ecosystem", "by": "", "note": null}])",
                  "ko",
                  {"🔌 A — 생태계로 덮임"}},
        LinesCase{"agree_true_or_null",
                  R"([{"focus": "A", "verdict": "role", "agree": true, "conflict": "x"},
                      {"focus": "B", "verdict": "role", "agree": null, "conflict": "x"}])",
                  "ko",
                  {"✅ A — 직종 스킬로 덮임", "✅ B — 직종 스킬로 덮임"}},
        LinesCase{"agree_false",
                  R"([{"focus": "A", "verdict": "role", "by": "s", "agree": false,
                       "conflict": "c1", "note": "n"}])",
                  "ko",
                  {"✅ A — 직종 스킬로 덮임 (s)"
                   "  ⚠️교차검증 불일치(c1 → 보수적 채택) · n"}},
        LinesCase{"agree_false_without_conflict",
                  R"([{"focus": "A", "verdict": "role", "agree": false}])",
                  "ko",
                  {"✅ A — 직종 스킬로 덮임  ⚠️교차검증 불일치( → 보수적 "
                   "채택)"}},
        LinesCase{"agree_false_as_text_is_no_disagreement",
                  R"([{"focus": "A", "verdict": "role", "agree": "false"}])",
                  "ko",
                  {"✅ A — 직종 스킬로 덮임"}},
        LinesCase{"gap_fix_without_blocks",
                  R"([{"focus": "A", "verdict": "gap", "fix": "스킬 저작", "blocks": false}])",
                  "ko",
                  {"⚠️ A — 갭 — 스킬 필요\n     → 해소: 스킬 저작"}},
        LinesCase{"gap_fix_and_blocks",
                  R"([{"focus": "A", "verdict": "gap", "note": "n", "fix": "f", "blocks": true}])",
                  "ko",
                  {"⚠️ A — 갭 — 스킬 필요 · n\n     → 해소: f [착수 차단]"}},
        LinesCase{"blocks_as_text_false_is_set",
                  R"([{"focus": "A", "verdict": "gap", "fix": "f", "blocks": "false"}])",
                  "ko",
                  {"⚠️ A — 갭 — 스킬 필요\n     → 해소: f [착수 차단]"}},
        LinesCase{"gap_blocks_without_fix",
                  R"([{"focus": "A", "verdict": "gap", "fix": "", "blocks": true}])",
                  "ko",
                  {"⚠️ A — 갭 — 스킬 필요"}},
        LinesCase{"role_with_fix_hides_it",
                  R"([{"focus": "A", "verdict": "role", "fix": "f", "blocks": true}])",
                  "ko",
                  {"✅ A — 직종 스킬로 덮임"}},
        LinesCase{"other_verdict_shows_itself",
                  R"([{"focus": "A", "verdict": "partial", "fix": "f"}])",
                  "ko",
                  {"• A — partial"}},
        LinesCase{"verdict_in_capitals_is_other",
                  R"([{"focus": "A", "verdict": "GAP", "fix": "f"}])",
                  "en",
                  {"• A — GAP"}},
        LinesCase{"nothing_given", R"([{}])", "ko", {"•  — "}},
        LinesCase{
            "null_focus_and_verdict", R"([{"focus": null, "verdict": null}])", "ko", {"•  — "}},
        LinesCase{"english_labels",
                  R"([{"focus": "A", "verdict": "role"},
                      {"focus": "B", "verdict": "ecosystem"},
                      {"focus": "C", "verdict": "gap", "agree": false, "conflict": "c",
                       "fix": "f", "blocks": true}])",
                  "en",
                  {"✅ A — covered by a role skill", "🔌 B — covered by the ecosystem",
                   "⚠️ C — gap — needs a skill"
                   "  ⚠️cross-check disagreement(c → conservative pick)"
                   "\n     → resolve: f [BLOCKS START]"}},
        LinesCase{"controls_from_the_tool_become_replacement_characters",
                  R"([{"focus": "a\u001b[2J", "verdict": "x\u0007", "by": "\u009b1m",
                       "note": "n\rFAKE", "agree": false, "conflict": "c\n"}])",
                  "ko",
                  {"• a\uFFFD[2J — x\uFFFD (\uFFFD1m)"
                   "  ⚠️교차검증 불일치(c\uFFFD → 보수적 채택)"
                   " · n\uFFFDFAKE"}},
        LinesCase{"a_fix_keeps_its_own_line_but_no_line_feed_of_its_own",
                  R"([{"focus": "f", "verdict": "gap", "fix": "a\nb\u007f"}])",
                  "ko",
                  {"⚠️ f — 갭 — 스킬 필요\n     → 해소: a\uFFFDb\uFFFD"}},
        LinesCase{"capital_en_is_korean",
                  R"([{"focus": "A", "verdict": "gap", "fix": "f", "blocks": true}])",
                  "EN",
                  {"⚠️ A — 갭 — 스킬 필요\n     → 해소: f [착수 차단]"}}),
    [](const ::testing::TestParamInfo<LinesCase>& info) { return info.param.name; });

// The gap sign is two code points, the warning sign and the emoji presentation selector.
TEST(CoverageLinesIcon, GapIconIsWarningSignWithSelector) {
  const auto lines = compiler::coverage_lines(json::parse(R"([{"verdict": "gap"}])"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(0, 6), "\xE2\x9A\xA0\xEF\xB8\x8F");
}

}  // namespace
}  // namespace zpx::testing
