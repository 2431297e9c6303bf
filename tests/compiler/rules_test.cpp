#include "compiler/rules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/json_reader.h"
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
  for (const json& rule : select_rules(kRules, row.engine, row.ptype, Profile{platform}, preset)) {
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

// Rules that ask for traits, beside two that ask for none; the selected ids per profile show
// which traits each needs and that the level, engine and preset tests still apply on top.
const std::vector<json> kTraitRules = [] {
  std::vector<json> rules;
  for (const json& rule : parse_json_or_throw(R"([
    {"id": "plain", "level": "user"},
    {"id": "empty-list", "level": "user", "traits": []},
    {"id": "paid", "level": "user", "traits": ["monetized"]},
    {"id": "login", "level": "user", "traits": ["accounts"]},
    {"id": "server", "level": "user", "traits": ["backend"]},
    {"id": "netplay", "level": "user", "traits": ["multiplayer"]},
    {"id": "paid-netplay", "level": "user", "traits": ["monetized", "multiplayer"]},
    {"id": "unity-login", "level": "project", "engine": "unity", "ptype": "game",
     "traits": ["accounts"]},
    {"id": "web-server", "level": "project", "engine": "web", "traits": ["backend"]},
    {"id": "app-paid", "level": "project", "engine": "flutter", "ptype": "app",
     "traits": ["monetized"]},
    {"id": "no-level-paid", "traits": ["monetized"]},
    {"id": "preset-server", "level": "user", "preset": "jam", "traits": ["backend"]}
  ])",
                                              "test")) {
    rules.push_back(rule);
  }
  return rules;
}();

struct TraitCase {
  std::string name;
  Profile profile;
  std::vector<std::string> ids;
};

void PrintTo(const TraitCase& c, std::ostream* out) { *out << c.name; }

class TraitSelectionTest : public ::testing::TestWithParam<TraitCase> {};

TEST_P(TraitSelectionTest, ARuleWithTraitsNeedsEveryOneOfThem) {
  const TraitCase& c = GetParam();
  const PlatformRow row = platform_row(c.profile.platform);
  std::vector<std::string> ids;
  for (const json& rule : select_rules(kTraitRules, row.engine, row.ptype, c.profile)) {
    ids.push_back(rule["id"].get<std::string>());
  }
  EXPECT_THAT(ids, ElementsAreArray(c.ids));
}

// Profile members: platform, monetized, accounts, backend, multiplayer.
INSTANTIATE_TEST_SUITE_P(
    Profiles, TraitSelectionTest,
    ::testing::Values(
        TraitCase{"GameNone", {"game"}, {"plain", "empty-list"}},
        TraitCase{"WebNone", {"web"}, {"plain", "empty-list"}},
        TraitCase{"AppNone", {"app"}, {"plain", "empty-list"}},
        TraitCase{"GameMonetized", {"game", true}, {"plain", "empty-list", "paid"}},
        TraitCase{"WebMonetized", {"web", true}, {"plain", "empty-list", "paid"}},
        TraitCase{"AppMonetized", {"app", true}, {"plain", "empty-list", "paid", "app-paid"}},
        TraitCase{
            "GameAccounts", {"game", false, true}, {"plain", "empty-list", "login", "unity-login"}},
        TraitCase{"WebAccounts", {"web", false, true}, {"plain", "empty-list", "login"}},
        TraitCase{"AppAccounts", {"app", false, true}, {"plain", "empty-list", "login"}},
        TraitCase{"GameBackend", {"game", false, false, true}, {"plain", "empty-list", "server"}},
        TraitCase{"WebBackend",
                  {"web", false, false, true},
                  {"plain", "empty-list", "server", "web-server"}},
        TraitCase{"AppBackend", {"app", false, false, true}, {"plain", "empty-list", "server"}},
        TraitCase{"GameMultiplayer",
                  {"game", false, false, false, true},
                  {"plain", "empty-list", "netplay"}},
        TraitCase{"WebMultiplayer",
                  {"web", false, false, false, true},
                  {"plain", "empty-list", "netplay"}},
        TraitCase{"AppMultiplayer",
                  {"app", false, false, false, true},
                  {"plain", "empty-list", "netplay"}},
        TraitCase{"GameAll",
                  {"game", true, true, true, true},
                  {"plain", "empty-list", "paid", "login", "server", "netplay", "paid-netplay",
                   "unity-login"}},
        TraitCase{"WebAll",
                  {"web", true, true, true, true},
                  {"plain", "empty-list", "paid", "login", "server", "netplay", "paid-netplay",
                   "web-server"}},
        TraitCase{"AppAll",
                  {"app", true, true, true, true},
                  {"plain", "empty-list", "paid", "login", "server", "netplay", "paid-netplay",
                   "app-paid"}},
        // The two that "paid-netplay" lists, and nothing less, bring it in.
        TraitCase{"GameMonetizedAndMultiplayer",
                  {"game", true, false, false, true},
                  {"plain", "empty-list", "paid", "netplay", "paid-netplay"}},
        TraitCase{"GameAllButMultiplayer",
                  {"game", true, true, true, false},
                  {"plain", "empty-list", "paid", "login", "server", "unity-login"}}),
    [](const auto& info) { return info.param.name; });

TEST(TraitSelectionPreset, APresetRuleWithTraitsNeedsBoth) {
  const Profile backend{"web", false, false, true, false};
  const auto ids_for = [](const Profile& profile, const std::optional<std::string>& preset) {
    std::vector<std::string> ids;
    for (const json& rule : select_rules(kTraitRules, "web", "web", profile, preset)) {
      ids.push_back(rule["id"].get<std::string>());
    }
    return ids;
  };
  EXPECT_THAT(ids_for(backend, "jam"), ::testing::Contains("preset-server"));
  EXPECT_THAT(ids_for(backend, std::nullopt), ::testing::Not(::testing::Contains("preset-server")));
  EXPECT_THAT(ids_for(Profile{"web"}, "jam"), ::testing::Not(::testing::Contains("preset-server")));
}

}  // namespace
}  // namespace zpx::compiler
