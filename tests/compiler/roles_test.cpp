#include "compiler/roles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/error.h"
#include "base/json_reader.h"
#include "tests/support/throws.h"

namespace zpx::compiler {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Cross roles in an order unlike the rule table, and the domains in an order unlike the output.
const json kBlueprint = parse_json_or_throw(R"({"domains": {
  "cross": {"roles": [
    {"id": "x-liveops", "name": "liveops"}, {"id": "x-writer", "name": "writer"},
    {"id": "x-monetization", "name": "monetization"}, {"id": "x-server", "name": "server"},
    {"id": "x-compliance", "name": "compliance"}, {"id": "x-analytics", "name": "analytics"},
    {"id": "x-platform", "name": "platform"}, {"id": "x-release", "name": "release"},
    {"id": "x-marketing", "name": "marketing"}, {"id": "x-unknown", "name": "unknown"},
    {"name": "no id"}]},
  "web": {"roles": [{"name": "frontend"}]},
  "game": {"roles": [{"id": "g-play", "name": "gameplay", "icon": "🎮", "rank": 2,
                      "skills": [{"skill": "s-known", "name": "알려진"}, {"skill": "s-unnamed"}]},
                     {"name": "level"}]},
  "app": {"roles": [{"name": "mobile"}]},
  "common": {"roles": [{"name": "lead"}, {"name": "qa"}]},
  "extra": {"roles": [{"name": "never"}]}
}})",
                                            "test");

std::vector<std::string> names(const std::vector<RoleEntry>& roles) {
  std::vector<std::string> out;
  for (const RoleEntry& role : roles) out.push_back(role.name.get<std::string>());
  return out;
}

std::vector<std::string> cross_names(const Profile& profile) {
  std::vector<std::string> out;
  for (const RoleEntry& role : roles_for(kBlueprint, {}, profile)) {
    if (role.domain == "cross") out.push_back(role.name.get<std::string>());
  }
  return out;
}

struct CrossCase {
  const char* name;
  Profile profile;
  std::vector<std::string> cross;
};

void PrintTo(const CrossCase& c, std::ostream* out) { *out << c.name; }

class CrossRoleTest : public ::testing::TestWithParam<CrossCase> {};

TEST_P(CrossRoleTest, SelectsThePredicatesThatHoldInBlueprintOrder) {
  EXPECT_THAT(cross_names(GetParam().profile), ElementsAreArray(GetParam().cross));
}

INSTANTIATE_TEST_SUITE_P(
    Flags, CrossRoleTest,
    ::testing::Values(
        CrossCase{"none",
                  {"game", false, false, false, false},
                  {"writer", "analytics", "release", "marketing"}},
        CrossCase{"monetized",
                  {"game", true, false, false, false},
                  {"liveops", "writer", "monetization", "server", "compliance", "analytics",
                   "platform", "release", "marketing"}},
        CrossCase{"accounts",
                  {"game", false, true, false, false},
                  {"liveops", "writer", "server", "compliance", "analytics", "platform", "release",
                   "marketing"}},
        CrossCase{"backend",
                  {"game", false, false, true, false},
                  {"liveops", "writer", "server", "analytics", "platform", "release", "marketing"}},
        CrossCase{"multiplayer",
                  {"game", false, false, false, true},
                  {"writer", "server", "analytics", "platform", "release", "marketing"}},
        CrossCase{"all",
                  {"game", true, true, true, true},
                  {"liveops", "writer", "monetization", "server", "compliance", "analytics",
                   "platform", "release", "marketing"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RolesTest, CommonThenPlatformThenCrossWhateverTheFileOrder) {
  EXPECT_THAT(names(roles_for(kBlueprint, {}, {"game"})),
              ElementsAre("lead", "qa", "gameplay", "level", "writer", "analytics", "release",
                          "marketing"));
  EXPECT_THAT(names(roles_for(kBlueprint, {}, {"web"})),
              ElementsAre("lead", "qa", "frontend", "writer", "analytics", "release", "marketing"));
  const auto app = roles_for(kBlueprint, {}, {"app"});
  EXPECT_EQ(app[2].name, "mobile");
  EXPECT_EQ(app[2].domain, "app");
  EXPECT_EQ(app[0].domain, "common");
}

TEST(RolesTest, FillsEntriesWithDefaultsAndRegistryVerdicts) {
  EcosystemMap eco;
  eco.put("s-known", "partial", "quarrun-game");
  const auto roles = roles_for(kBlueprint, eco, {"game"});
  const RoleEntry& gameplay = roles[2];
  EXPECT_EQ(gameplay.domain, "game");
  EXPECT_EQ(gameplay.id, "g-play");  // kept for every domain: the key of the English name
  EXPECT_EQ(gameplay.icon, "🎮");
  ASSERT_TRUE(gameplay.rank.has_value());
  EXPECT_EQ(*gameplay.rank, 2);
  ASSERT_EQ(gameplay.skills.size(), 2u);
  EXPECT_EQ(gameplay.skills[0].id, "s-known");
  EXPECT_EQ(gameplay.skills[0].name, "알려진");
  EXPECT_EQ(gameplay.skills[0].verdict, "partial");
  EXPECT_EQ(gameplay.skills[0].target, "quarrun-game");
  EXPECT_EQ(gameplay.skills[1].name, "s-unnamed");  // the id stands in for a missing name
  EXPECT_EQ(gameplay.skills[1].verdict, "");
  EXPECT_EQ(gameplay.skills[1].target, "");
  const RoleEntry& level = roles[3];
  EXPECT_TRUE(level.id.is_null());
  EXPECT_EQ(level.icon, "");
  EXPECT_FALSE(level.rank.has_value());
  EXPECT_TRUE(level.skills.empty());
}

TEST(RolesTest, PresentNullsStayNull) {
  const json bp = parse_json_or_throw(
      R"({"domains": {"common": {"roles": [{"name": null, "icon": null, "rank": null,
          "skills": [{"skill": "s", "name": null}]}]}}})",
      "test");
  const auto roles = roles_for(bp, {}, {"web"});
  ASSERT_EQ(roles.size(), 1u);
  EXPECT_TRUE(roles[0].name.is_null());
  EXPECT_TRUE(roles[0].icon.is_null());
  ASSERT_TRUE(roles[0].rank.has_value());
  EXPECT_TRUE(roles[0].rank->is_null());
  EXPECT_TRUE(roles[0].skills[0].name.is_null());
}

TEST(RolesTest, AbsentPartsMeanNoRoles) {
  for (const char* text : {R"({})", R"({"domains": {}})", R"({"domains": {"common": {}}})"}) {
    EXPECT_TRUE(roles_for(parse_json_or_throw(text, "test"), {}, {"game"}).empty()) << text;
  }
}

struct BadBlueprintCase {
  const char* name;
  const char* blueprint;
  const char* message;
};

void PrintTo(const BadBlueprintCase& c, std::ostream* out) { *out << c.name; }

class BadBlueprintTest : public ::testing::TestWithParam<BadBlueprintCase> {};

TEST_P(BadBlueprintTest, FailsNamingTheFileAndThePlace) {
  EXPECT_THROW_MSG(roles_for(parse_json_or_throw(GetParam().blueprint, "test"), {}, {"game"}),
                   Error, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BadBlueprintTest,
    ::testing::Values(
        BadBlueprintCase{"domains_null", R"({"domains": null})",
                         "config/roles.json: domains is not a mapping"},
        BadBlueprintCase{"roles_null", R"({"domains": {"game": {"roles": null}}})",
                         "config/roles.json: domains.game.roles is not a list"},
        BadBlueprintCase{"skills_null",
                         R"({"domains": {"common": {"roles": [{"name": "a", "skills": null}]}}})",
                         "config/roles.json: domains.common.roles[0].skills is not a list"},
        BadBlueprintCase{
            "reference_without_skill",
            R"({"domains": {"cross": {"roles": [{"id": "x-writer", "skills": [{"skill": "a"}, {"name": "b"}]}]}}})",
            "config/roles.json: domains.cross.roles[0].skills[1] has no skill"},
        BadBlueprintCase{"role_not_mapping", R"({"domains": {"game": {"roles": ["text"]}}})",
                         "config/roles.json: domains.game.roles[0] is not a mapping"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RolesTest, APlatformOutsideTheThreeIsAnError) {
  EXPECT_THROW(roles_for(kBlueprint, {}, {"Game"}), Error);
  EXPECT_THROW(platform_row("desktop"), Error);
  EXPECT_EQ(platform_row("app").engine, "flutter");
  EXPECT_EQ(platform_row("web").ptype, "web");
}

}  // namespace
}  // namespace zpx::compiler
