#include "compiler/rules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "compiler/json_reader.h"
#include "compiler/roles.h"

namespace zpx::compiler {
namespace {

using ::testing::ElementsAreArray;

struct MatchCase {
  const char* name;
  const char* value;  // JSON
  const char* want;
  bool match;
};

void PrintTo(const MatchCase& c, std::ostream* out) { *out << c.name; }

class MatchTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatchTest, MatchesExactly) {
  EXPECT_EQ(_match(parse_json_or_throw(GetParam().value, "test"), GetParam().want),
            GetParam().match);
}

INSTANTIATE_TEST_SUITE_P(
    Values, MatchTest,
    ::testing::Values(MatchCase{"equal_text", R"("unity")", "unity", true},
                      MatchCase{"other_text", R"("web")", "unity", false},
                      MatchCase{"any", R"("any")", "flutter", true},
                      MatchCase{"case_matters", R"("Unity")", "unity", false},
                      MatchCase{"list_with_want", R"(["web", "unity"])", "unity", true},
                      MatchCase{"list_with_any", R"(["any"])", "app", true},
                      MatchCase{"list_without", R"(["web", "unity"])", "flutter", false},
                      MatchCase{"empty_list", R"([])", "game", false},
                      MatchCase{"nested_list", R"([["unity"]])", "unity", false},
                      MatchCase{"null", "null", "unity", false},
                      MatchCase{"number", "1", "1", false},
                      MatchCase{"mapping", R"({"any": true})", "any", false}),
    [](const auto& info) { return std::string(info.param.name); });

// One rule per line: the ids that each platform selects tell the whole story.
const std::vector<json> kRules = [] {
  std::vector<json> rules;
  for (const json& rule : parse_json_or_throw(R"([
    {"id": "user-any", "level": "user", "engine": "flutter", "ptype": "web"},
    {"id": "no-level"},
    {"id": "odd-level", "level": "team"},
    {"id": "null-level", "level": null},
    {"id": "project-unity-web", "level": "project", "engine": ["unity", "web"]},
    {"id": "project-any", "level": "project", "engine": "any"},
    {"id": "project-absent", "level": "project"},
    {"id": "project-null-engine", "level": "project", "engine": null},
    {"id": "project-app-type", "level": "project", "ptype": "app"},
    {"id": "project-type-list", "level": "project", "ptype": ["game", "app"]},
    {"id": "preset-set", "level": "user", "preset": "jam"},
    {"id": "preset-empty", "level": "user", "preset": ""},
    {"id": "preset-null", "level": "project", "preset": null}
  ])",
                                              "test")) {
    rules.push_back(rule);
  }
  return rules;
}();

std::vector<std::string> selected_ids(const std::string& platform,
                                      const std::optional<std::string>& preset = std::nullopt) {
  const PlatformRow row = platform_row(platform);
  std::vector<std::string> ids;
  for (const json& rule : select_rules(kRules, row.engine, row.ptype, preset)) {
    ids.push_back(rule["id"].get<std::string>());
  }
  return ids;
}

TEST(SelectRulesTest, LevelsEnginesAndTypesPerPlatform) {
  EXPECT_THAT(selected_ids("game"),
              ElementsAreArray({"user-any", "project-unity-web", "project-any", "project-absent",
                                "project-type-list", "preset-empty", "preset-null"}));
  EXPECT_THAT(selected_ids("web"),
              ElementsAreArray({"user-any", "project-unity-web", "project-any", "project-absent",
                                "preset-empty", "preset-null"}));
  EXPECT_THAT(selected_ids("app"),
              ElementsAreArray({"user-any", "project-any", "project-absent", "project-app-type",
                                "project-type-list", "preset-empty", "preset-null"}));
}

TEST(SelectRulesTest, ASetPresetNeedsThatPreset) {
  EXPECT_THAT(selected_ids("web", "jam"),
              ElementsAreArray({"user-any", "project-unity-web", "project-any", "project-absent",
                                "preset-set", "preset-empty", "preset-null"}));
  const auto other = selected_ids("web", "other");
  EXPECT_EQ(std::count(other.begin(), other.end(), "preset-set"), 0);
}

}  // namespace
}  // namespace zpx::compiler
