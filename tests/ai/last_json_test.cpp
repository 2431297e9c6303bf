#include "ai/last_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "ai/coverage_check.h"
#include "ai/coverage_prompt.h"
#include "ai/profile_inference.h"
#include "ai/tool_runner.h"

namespace zpx::ai {
namespace {

struct Case {
  const char* name;
  std::string text;
  std::optional<std::string> expected;  // the result's dump, or nothing for no result
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class LastJsonTest : public ::testing::TestWithParam<Case> {};

TEST_P(LastJsonTest, FindsTheLastObjectThatParses) {
  const Case& c = GetParam();
  const std::optional<json> result = _last_json(c.text);
  if (!c.expected) {
    EXPECT_FALSE(result.has_value()) << result->dump();
  } else {
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->dump(), *c.expected);
  }
}

std::string nested(const std::string& open, const std::string& close, int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += open;
  for (int i = 0; i < depth; ++i) text += close;
  return text;
}

const Case kCases[] = {
    {"PlainObject", R"({"a":1})", R"({"a":1})"},
    {"ProseAndCodeFence", "Here you are:\n```json\n{\"platform\": \"game\"}\n```\nDone.",
     R"({"platform":"game"})"},
    {"TwoObjectsGiveTheSecond", R"({"a":1} and then {"b":2})", R"({"b":2})"},
    {"TextBetweenAndAfterIgnored", "x {\"a\":1} y {\"b\":2} z", R"({"b":2})"},
    {"NestedObjectIsPartOfTheOuter", R"({"a":{"b":1}})", R"({"a":{"b":1}})"},
    {"NestedNeverTriedWhenOuterFails", R"({"a": {"b": 1}, oops})", std::nullopt},
    {"NestedNeverTriedBehindAnEarlierObject", R"({"z":0} {"a": {"b": 1}, oops})", R"({"z":0})"},
    {"BalancedBracesInAString", R"({"a": "x{y}z"})", R"({"a":"x{y}z"})"},
    {"LoneClosingBraceInAStringLosesTheObject", R"({"a": "x}y"})", std::nullopt},
    {"RemainderAfterLoneClosingBraceStartsANewSpan", R"({"a": "x}", "b": {"c": 1}})", R"({"c":1})"},
    {"LoneOpeningBraceInProseHidesWhatFollows", R"(note { here {"a":1})", std::nullopt},
    {"LoneOpeningBraceInAStringHidesWhatFollows", R"({"a": "x{"} {"b":1})", std::nullopt},
    {"StrayClosingBraceThenTriesTheWholeStretch", R"({ prose {"a":1} })", std::nullopt},
    {"AfterTheFailedStretchANewObjectCounts", R"({ prose {"a":1} } {"b":2})", R"({"b":2})"},
    {"StrayClosingBraceBeforeIsIgnored", R"(} } {"a":1})", R"({"a":1})"},
    {"StrayClosingBraceAfterIsIgnored", R"({"a":1}})", R"({"a":1})"},
    {"CompleteThenUnfinished", R"({"a":1} {"b": )", R"({"a":1})"},
    {"LastThatParsesWinsOverALaterFailure", R"({"a":1} {not json})", R"({"a":1})"},
    {"LaterFailureWithAMemberName", R"({"a":1} {"x" 2})", R"({"a":1})"},
    {"MembersKeepTheirOrder", R"({"z":1,"a":2,"m":3})", R"({"z":1,"a":2,"m":3})"},
    {"RepeatedMemberKeepsFirstPlaceLastValue", R"({"a":1,"b":2,"a":3})", R"({"a":3,"b":2})"},
    {"EmptyObject", "{}", "{}"},
    {"EmptyObjectWithSpace", "{ \n\t}", "{}"},
    {"NoBraces", "no object here", std::nullopt},
    {"EmptyText", "", std::nullopt},
    {"ListIsNoSpan", R"([1, 2])", std::nullopt},
    {"RawControlCharacterRejected", "{\"a\":\"x\ty\"}", std::nullopt},
    {"RawLineFeedRejectedEarlierWins", "{\"a\":1} {\"b\":\"x\ny\"}", R"({"a":1})"},
    {"EscapedControlCharacterAccepted", R"({"a":"x\ty"})", R"({"a":"x\ty"})"},
    {"SingleQuotesRejected", R"({'a':1})", std::nullopt},
    {"TrailingCommaRejected", R"({"a":1,})", std::nullopt},
    {"KoreanText", R"(답: {"name":"우주 게임"} 끝)", R"({"name":"우주 게임"})"},
    {"MalformedUtf8InsideReadsAsReplacement", "{\"a\":\"x\xFFy\"}", "{\"a\":\"x\xEF\xBF\xBDy\"}"},
    {"MalformedUtf8OutsideIsHarmless", "\xC3{\"a\":1}\xFF", R"({"a":1})"},
    {"TooDeepListsSkipped", "{\"a\":" + nested("[", "]", 100000) + "}", std::nullopt},
    {"TooDeepObjectsSkippedEarlierWins", "{\"ok\":1} " + nested("{\"a\":[", "]}", 100000),
     R"({"ok":1})"},
    {"DeepButAllowed", "{\"a\":" + nested("[", "]", 100) + "}",
     "{\"a\":" + nested("[", "]", 100) + "}"},
    {"DeepObjectsAllowed", nested("{\"a\":[", "]}", 100), nested("{\"a\":[", "]}", 100)},
};

INSTANTIATE_TEST_SUITE_P(Cases, LastJsonTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LastJson, AcceptsTheBareWordsAsNumbers) {
  const std::optional<json> result = _last_json(R"({"a":NaN,"b":Infinity,"c":-Infinity})");
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(std::isnan(result->at("a").get<double>()));
  EXPECT_EQ(result->at("b").get<double>(), std::numeric_limits<double>::infinity());
  EXPECT_EQ(result->at("c").get<double>(), -std::numeric_limits<double>::infinity());
}

TEST(LastJson, AnObjectOnStandardErrorBeatsOneOnStandardOutput) {
  const std::optional<json> result =
      _last_json(answer_text({R"({"from":"out"})", R"({"from":"err"})"}));
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->dump(), R"({"from":"err"})");
}

TEST(LastJson, TheInferencePromptsExampleIsNoObject) {
  EXPECT_FALSE(_last_json(INFER_PROMPT).has_value());
  EXPECT_FALSE(_last_json(build_infer_prompt("게임", "en")).has_value());
}

TEST(LastJson, TheCoveragePromptsExampleIsAnObject) {
  const std::optional<json> result =
      _last_json(std::string("답:\n") + std::string(COVERAGE_PROMPT));
  ASSERT_TRUE(result.has_value());
  const json list = _extract_cov(result);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(
      list[0].dump(),
      R"({"focus":"<초점>","verdict":"role|ecosystem|gap","by":"<덮는 스킬/플러그인 이름 또는 빈칸>","note":"<한 줄 근거>","fix":"<gap이면 해소 경로, 아니면 빈칸>","blocks":false})");
}

std::string objects(int from, int to) {
  std::string text;
  for (int i = from; i < to; ++i) text += "{\"i\":" + std::to_string(i) + "}\n";
  return text;
}

std::string failing_spans(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "{\"x\" " + std::to_string(i) + "}\n";
  return text;
}

// Spans are tried in batches from the back; the last one that parses wins across batches.
TEST(LastJson, ManySpansAcrossBatchBoundaries) {
  for (const int count : {4095, 4096, 4097, 8192, 10000}) {
    EXPECT_EQ(_last_json(objects(0, count))->at("i"), count - 1) << count;
    EXPECT_EQ(_last_json(objects(0, count) + failing_spans(count))->at("i"), count - 1) << count;
    EXPECT_EQ(_last_json(failing_spans(count) + objects(0, 1) + failing_spans(count))->at("i"), 0)
        << count;
  }
  EXPECT_FALSE(_last_json(failing_spans(10000)).has_value());
}

// A 50 MB answer of the given shape, with one object at its end. How long the scan takes is
// measured by bench/scale_bench; here only what it finds.
void expect_found_at_end(const std::string& name, std::string text) {
  text += R"({"platform":"web","name":"끝"})";
  const std::optional<json> result = _last_json(text);
  ASSERT_TRUE(result.has_value()) << name;
  EXPECT_EQ(result->at("name"), "끝") << name;
}

std::string repeated(std::string_view piece, std::size_t bytes) {
  std::string text;
  text.reserve(bytes + piece.size());
  while (text.size() < bytes) text += piece;
  return text;
}

constexpr std::size_t k50MB = 50u << 20;

TEST(LastJson, FiftyMegabytesOfProse) {
  expect_found_at_end("prose",
                      repeated("이 프로젝트는 덱빌딩 로그라이트입니다. Some words here.\n", k50MB));
}

TEST(LastJson, FiftyMegabytesOfCode) {
  expect_found_at_end("code",
                      repeated("int f(int x) { if (x) { return g(x); } return 0; }\n", k50MB));
}

TEST(LastJson, FiftyMegabytesOfSmallObjects) {
  expect_found_at_end("objects", repeated("{\"event\": \"delta\", \"n\": 1}\n", k50MB));
}

TEST(LastJson, FiftyMegabytesInOneString) {
  std::string text = "{\"log\": \"" + repeated("abc def 가나다 ", k50MB) + "\"}\n";
  expect_found_at_end("one string", std::move(text));
}

TEST(LastJson, FiftyMegabytesOfFailingSpans) {
  expect_found_at_end("failing spans", repeated("{\"key\" oops}\n", k50MB));
}

}  // namespace
}  // namespace zpx::ai
