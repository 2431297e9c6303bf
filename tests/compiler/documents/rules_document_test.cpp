#include <gtest/gtest.h>

#include "tests/compiler/documents/document_fixture.h"

namespace zpx::testing {
namespace {

using compiler::Profile;

class RulesDocument : public ::testing::TestWithParam<DocumentCase> {};

TEST_P(RulesDocument, MatchesTheExpectedBytes) {
  const DocumentCase& c = GetParam();
  EXPECT_EQ(document(compile_case(c), "CLAUDE.md"), expected_file(c.expected, "CLAUDE.md"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RulesDocument,
    ::testing::Values(
        // No rule selected, and the empty name leaves the title ending in the dash and a space.
        DocumentCase{"no_rules_empty_name", {}, Profile{"app"}, "", "ko", "empty_name"},
        // Known categories in table order, then unknown ones (a null key among them, a known
        // key in capitals too) in first-occurrence order; braces in the name stay literal.
        DocumentCase{
            "categories", {"categories"}, Profile{"game"}, "분류 {ptype}", "ko", "categories"},
        // Mandatory first, then ids in code-point order (absent first), ties in catalogue
        // order; "MUST" in capitals is recommended.
        DocumentCase{"sorting", {"sorting"}, Profile{"game"}, "정렬", "ko", "sorting"},
        // Detail text with trailing line feeds and trailing spaces, a detail list with empty
        // and null elements, rules without text, the final trim.
        DocumentCase{"detail", {"detail"}, Profile{"web"}, "세부 시험", "ko", "detail"},
        // Overlay texts where the entry holds them non-null (an empty why drops the reason),
        // the Korean text everywhere else, the English fixed texts.
        DocumentCase{"english_with_overlay",
                     {"english_rules", "english_overlay"},
                     Profile{"game"},
                     "Game X",
                     "en",
                     "english"},
        DocumentCase{"english_without_overlay",
                     {"english_rules"},
                     Profile{"game"},
                     "Game X",
                     "en",
                     "english_without_overlay"},
        // Only exactly "en" is English, even with an overlay at hand.
        DocumentCase{"capital_en_is_korean",
                     {"english_rules", "english_overlay"},
                     Profile{"game"},
                     "Game X",
                     "EN",
                     "korean_texts"},
        DocumentCase{"korean_ignores_overlay",
                     {"english_rules", "english_overlay"},
                     Profile{"game"},
                     "Game X",
                     "ko",
                     "korean_texts"},
        DocumentCase{"other_language_is_korean",
                     {"english_rules", "english_overlay"},
                     Profile{"game"},
                     "Game X",
                     "fr",
                     "korean_texts"}),
    case_name);

// Only the rules and atoms whose traits the profile has all of; an empty list asks for none.
INSTANTIATE_TEST_SUITE_P(Traits, RulesDocument, ::testing::ValuesIn(trait_cases()), case_name);

}  // namespace
}  // namespace zpx::testing
