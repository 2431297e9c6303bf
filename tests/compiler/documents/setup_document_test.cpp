#include <gtest/gtest.h>

#include "compiler/documents.h"
#include "tests/compiler/documents/document_fixture.h"

namespace zpx::testing {
namespace {

using compiler::Profile;

class SetupDocument : public ::testing::TestWithParam<DocumentCase> {};

TEST_P(SetupDocument, MatchesTheExpectedBytes) {
  const DocumentCase& c = GetParam();
  EXPECT_EQ(document(compile_case(c), "ZPX_SETUP.md"), expected_file(c.expected, "ZPX_SETUP.md"));
}

const Profile kMonetizedGame{"game", true, false, false, false};

INSTANTIATE_TEST_SUITE_P(
    Cases, SetupDocument,
    ::testing::Values(
        // No roles, no plugins, no coverage: two spaces after the hash sign of the title.
        DocumentCase{"no_roles_empty_name", {}, Profile{"app"}, "", "ko", "empty_name"},
        DocumentCase{"empty_coverage_has_no_section",
                     {"empty_coverage"},
                     Profile{"app"},
                     "",
                     "ko",
                     "empty_name"},
        DocumentCase{"non_mapping_coverage_has_no_section",
                     {"non_mapping_coverage"},
                     Profile{"app"},
                     "",
                     "ko",
                     "empty_name"},
        // Plugins by count with ties in first-seen order, other platforms' packs left out,
        // the skill tags with and without target, roles with and without skills.
        DocumentCase{
            "plugin_tally", {"setup_tally"}, kMonetizedGame, "퀘스트 런", "ko", "setup_tally"},
        DocumentCase{"plugin_tally_english",
                     {"setup_tally"},
                     kMonetizedGame,
                     "Quest Run",
                     "en",
                     "setup_tally_en"},
        // Gaps and blocking counted among mapping gap items only, then the closing paragraph.
        DocumentCase{
            "coverage_with_gaps", {"coverage_gaps"}, Profile{"game"}, "갭", "ko", "coverage_gaps"},
        DocumentCase{"coverage_with_gaps_english",
                     {"coverage_gaps"},
                     Profile{"game"},
                     "Gaps",
                     "en",
                     "coverage_gaps_en"},
        DocumentCase{"coverage_without_gaps",
                     {"coverage_no_gaps"},
                     Profile{"web"},
                     "Shop",
                     "en",
                     "coverage_no_gaps"}),
    case_name);

TEST(SetupDocumentPlatform, UnknownPlatformFails) {
  EXPECT_THROW(compiler::build_setup_md({}, "x", "desktop", json()), Error);
}

}  // namespace
}  // namespace zpx::testing
