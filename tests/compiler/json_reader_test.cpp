#include "compiler/json_reader.h"

#include <gtest/gtest.h>

#include <cmath>

#include "compiler/error.h"

namespace zpx {
namespace {

TEST(JsonReaderTest, KeepsMemberOrderAndARepeatedMemberAtItsFirstPlace) {
  const auto value = parse_json(R"({"b": 1, "a": 2, "b": 3, "c": {"z": 0, "y": [1, 2]}})");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->dump(), R"({"b":3,"a":2,"c":{"z":0,"y":[1,2]}})");
}

TEST(JsonReaderTest, ReadsScalarsAndEscapes) {
  const auto value = parse_json(
      R"([true, false, null, -0, 12, 18446744073709551615, 1.5e2, "\u00e9\ud83d\ude80\n\"\\\/", "한"])");
  ASSERT_TRUE(value);
  EXPECT_TRUE((*value)[3].is_number_integer());
  EXPECT_EQ((*value)[5].get<std::uint64_t>(), 18446744073709551615u);
  EXPECT_DOUBLE_EQ((*value)[6].get<double>(), 150.0);
  EXPECT_EQ((*value)[7].get<std::string>(), "é🚀\n\"\\/");
  EXPECT_EQ((*value)[8].get<std::string>(), "한");
}

TEST(JsonReaderTest, AcceptsTheBareNonFiniteWords) {
  const auto value = parse_json("[NaN, Infinity, -Infinity]");
  ASSERT_TRUE(value);
  EXPECT_TRUE(std::isnan((*value)[0].get<double>()));
  EXPECT_EQ((*value)[1].get<double>(), INFINITY);
  EXPECT_EQ((*value)[2].get<double>(), -INFINITY);
}

TEST(JsonReaderTest, ALoneSurrogateBecomesTheReplacementCharacter) {
  const auto value = parse_json(R"("a\ud800b")");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->get<std::string>(), "a\uFFFDb");
}

TEST(JsonReaderTest, RejectsWhatStandardJsonRejects) {
  for (const char* text : {"",          "{",        "{\"a\":1,}", "[1,]",         "{'a':1}",
                           "{\"a\" 1}", "01",       "1.",         ".5",           "+1",
                           "nan",       "infinity", "tru",        "\"raw\ttab\"", "\"raw\nline\"",
                           "\"\\x\"",   "{} {}",    "[1] x",      "\"\\u12\"",    "{\"a\":1}}"}) {
    EXPECT_FALSE(parse_json(text)) << text;
  }
}

TEST(JsonReaderTest, NestingTooDeepFailsWithoutCrashing) {
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_FALSE(parse_json(deep));
  const std::string fine =
      std::string(kMaxJsonDepth - 1, '[') + std::string(kMaxJsonDepth - 1, ']');
  EXPECT_TRUE(parse_json(fine));
}

TEST(JsonReaderTest, ErrorNamesContextLineAndColumn) {
  try {
    parse_json_or_throw("{\n  \"a\": 1\n  \"b\": 2\n}", "config/roles.json");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "config/roles.json: line 3, column 3: expected ',' or '}' in an object");
  }
}

}  // namespace
}  // namespace zpx
