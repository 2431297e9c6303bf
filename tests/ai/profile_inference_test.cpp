#include "ai/profile_inference.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/json_reader.h"
#include "tests/ai/fake_tools.h"

namespace zpx::ai {
namespace {

using testing::FakeTools;

const std::string kDescription =
    "우주 \"로그라이트\" {덱빌딩} 게임.\n스팀 단품 판매, 마커 {{desc}} 는 그대로.";

json parsed(std::string_view text) { return *parse_json(text); }

TEST(InferPrompt, HasSixteenLinesEachEndingInALineFeed) {
  EXPECT_EQ(std::count(INFER_PROMPT.begin(), INFER_PROMPT.end(), '\n'), 16);
  EXPECT_EQ(INFER_PROMPT.back(), '\n');
  EXPECT_TRUE(INFER_PROMPT.ends_with("=== 프로젝트 설명 ===\n{{desc}}\n"));
  EXPECT_EQ(EN_INFER, "\n\nWrite the name, summary and emphasis fields in English.");
}

TEST(InferPrompt, KoreanMatchesTheExpectedBytes) {
  EXPECT_EQ(build_infer_prompt(kDescription), testing::expected_file("infer_ko.txt"));
  EXPECT_EQ(build_infer_prompt(kDescription, "ko"), testing::expected_file("infer_ko.txt"));
}

TEST(InferPrompt, EnglishMatchesTheExpectedBytes) {
  EXPECT_EQ(build_infer_prompt(kDescription, "en"), testing::expected_file("infer_en.txt"));
}

TEST(InferPrompt, OnlyExactlyEnAddsTheEnglishSentence) {
  const std::string korean = testing::expected_file("infer_ko.txt");
  for (std::string_view lang : {"EN", "en-US", "en_US", " en", "", "ja", "ko"}) {
    EXPECT_EQ(build_infer_prompt(kDescription, lang), korean) << lang;
  }
}

TEST(InferPrompt, TheDescriptionStandsUnaltered) {
  const std::string prompt = build_infer_prompt("  {{desc}} \\ \"q\" \r\n ");
  EXPECT_TRUE(prompt.ends_with("=== 프로젝트 설명 ===\n  {{desc}} \\ \"q\" \r\n \n"));
}

TEST(ProfileFrom, TakesThePlatformAndTheSetFlags) {
  const compiler::Profile p = profile_from(parsed(
      R"({"platform":"app","monetized":true,"accounts":false,"backend":1,"multiplayer":null})"));
  EXPECT_EQ(p.platform, "app");
  EXPECT_TRUE(p.monetized);
  EXPECT_FALSE(p.accounts);
  EXPECT_TRUE(p.backend);
  EXPECT_FALSE(p.multiplayer);
}

TEST(ProfileFrom, TheTextFalseIsSetAndAMissingFlagIsNot) {
  const compiler::Profile p = profile_from(parsed(R"({"platform":"game","monetized":"false"})"));
  EXPECT_TRUE(p.monetized);
  EXPECT_FALSE(p.accounts);
  EXPECT_FALSE(p.backend);
  EXPECT_FALSE(p.multiplayer);
}

TEST(ProfileFrom, EveryUnsetValueIsFalse) {
  const compiler::Profile p = profile_from(
      parsed(R"({"platform":"web","monetized":0,"accounts":"","backend":[],"multiplayer":{}})"));
  EXPECT_FALSE(p.monetized || p.accounts || p.backend || p.multiplayer);
  const compiler::Profile q = profile_from(parsed(
      R"({"platform":"web","monetized":"no","accounts":[0],"backend":{"a":0},"multiplayer":0.5})"));
  EXPECT_TRUE(q.monetized && q.accounts && q.backend && q.multiplayer);
}

TEST(ProfileFrom, AMissingPlatformIsWeb) {
  EXPECT_EQ(profile_from(parsed(R"({"name":"x"})")).platform, "web");
}

struct PlatformCase {
  const char* name;
  const char* answer;
  bool valid;
};

void PrintTo(const PlatformCase& c, std::ostream* os) { *os << c.name; }

class InferPlatformTest : public ::testing::TestWithParam<PlatformCase> {};

TEST_P(InferPlatformTest, OnlyTheThreeTextsPass) {
  const PlatformCase& c = GetParam();
  FakeTools fakes;
  fakes.answer("codex", c.answer);
  fakes.answer("claude", R"({"platform":"web","from":"claude"})");
  const std::optional<json> result = infer_profile("게임");
  EXPECT_EQ(result.has_value(), c.valid);
  if (c.valid) {
    EXPECT_EQ(result->dump(), parsed(c.answer).dump());
  }
  // The object of codex was chosen either way: claude is never asked.
  EXPECT_FALSE(fakes.ran("claude"));
}

const PlatformCase kPlatformCases[] = {
    {"Game", R"({"platform":"game","name":"x"})", true},
    {"Web", R"({"platform":"web"})", true},
    {"App", R"({"platform":"app","summary":"s","emphasis":["a","b"],"extra":1})", true},
    {"Capital", R"({"platform":"Game"})", false},
    {"OtherWord", R"({"platform":"desktop"})", false},
    {"Spaces", R"({"platform":" game"})", false},
    {"Null", R"({"platform":null})", false},
    {"Number", R"({"platform":1})", false},
    {"List", R"({"platform":["game"]})", false},
    {"Missing", R"({"name":"x","monetized":true})", false},
};

INSTANTIATE_TEST_SUITE_P(Cases, InferPlatformTest, ::testing::ValuesIn(kPlatformCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InferProfile, PassesTheObjectOnWholeInItsOrder) {
  FakeTools fakes;
  fakes.answer(
      "codex",
      R"(생각 중... {"summary":"한 줄","platform":"game","zeta":[1,{"b":2}],"summary":"둘"})");
  EXPECT_EQ(infer_profile("게임")->dump(),
            R"({"summary":"둘","platform":"game","zeta":[1,{"b":2}]})");
}

TEST(InferProfile, TheEmptyObjectOfCodexAsksClaude) {
  FakeTools fakes;
  fakes.answer("codex", "{}");
  fakes.answer("claude", R"({"platform":"app"})");
  EXPECT_EQ(infer_profile("앱")->dump(), R"({"platform":"app"})");
}

TEST(InferProfile, NoToolGivesNothing) {
  FakeTools fakes(testing::kNoTools);
  EXPECT_FALSE(infer_profile("게임").has_value());
}

TEST(InferProfile, TheExampleOfThePromptIsNeverTheAnswer) {
  FakeTools fakes;
  fakes.answer("codex", std::string(INFER_PROMPT));
  fakes.answer("claude", "");
  EXPECT_FALSE(infer_profile("게임").has_value());
}

TEST(InferProfile, SendsTheExactPromptBytesToCodexAndClaude) {
  FakeTools fakes;
  fakes.answer("codex", "{}");
  fakes.answer("claude", R"({"platform":"game"})");
  ASSERT_TRUE(infer_profile(kDescription).has_value());
  EXPECT_EQ(fakes.recorded("codex", "stdin"), testing::expected_file("infer_ko.txt"));
  EXPECT_EQ(fakes.recorded("claude", "stdin"), testing::expected_file("infer_ko.txt"));
  ASSERT_TRUE(infer_profile(kDescription, "en").has_value());
  EXPECT_EQ(fakes.recorded("codex", "stdin"), testing::expected_file("infer_en.txt"));
  EXPECT_EQ(fakes.recorded("claude", "stdin"), testing::expected_file("infer_en.txt"));
}

}  // namespace
}  // namespace zpx::ai
