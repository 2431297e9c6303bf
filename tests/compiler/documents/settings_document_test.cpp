#include <gtest/gtest.h>

#include "compiler/settings_document.h"
#include "tests/compiler/documents/document_fixture.h"

namespace zpx::testing {
namespace {

using compiler::Profile;

class SettingsDocument : public ::testing::TestWithParam<DocumentCase> {};

TEST_P(SettingsDocument, MatchesTheExpectedBytes) {
  const DocumentCase& c = GetParam();
  EXPECT_EQ(document(compile_case(c), ".claude/settings.json"),
            expected_file(c.expected, "settings.json"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsDocument,
    ::testing::Values(
        DocumentCase{"no_atoms", {}, Profile{"app"}, "", "ko", "empty_name"},
        // Scope "any", the platform and absent are in; null, a list, another platform and a
        // platform in capitals are out. Duplicates stay; escapes only where JSON needs them.
        DocumentCase{
            "scopes_and_escapes", {"settings_scope"}, Profile{"game"}, "x", "ko", "settings_scope"},
        DocumentCase{"none_for_the_platform",
                     {"settings_none"},
                     Profile{"app"},
                     "x",
                     "ko",
                     "settings_none"}),
    case_name);

// Only the rules and atoms whose traits the profile has all of; an empty list asks for none.
INSTANTIATE_TEST_SUITE_P(Traits, SettingsDocument, ::testing::ValuesIn(trait_cases()), case_name);

// The eight lines of a two-value document, written out in full.
TEST(SettingsDocumentText, TwoValuesGiveEightLines) {
  const std::vector<json> atoms = {
      json::parse(R"({"kind": "deny", "value": "A"})"),
      json::parse(R"({"kind": "deny", "value": "B", "scope": "web"})"),
  };
  EXPECT_EQ(compiler::compile_settings(atoms, "web", Profile{"web"}),
            "{\n"
            "  \"permissions\": {\n"
            "    \"deny\": [\n"
            "      \"A\",\n"
            "      \"B\"\n"
            "    ]\n"
            "  }\n"
            "}\n");
  EXPECT_EQ(compiler::compile_settings(atoms, "game", Profile{"game"}),
            "{\n  \"permissions\": {\n    \"deny\": [\n      \"A\"\n    ]\n  }\n}\n");
}

}  // namespace
}  // namespace zpx::testing
