/*
 * Prints parsed JSON values with compact_json and compares the text with what is expected, one
 * table row per test. Each row goes from input text through parse_json to a single line with a
 * space after commas and colons, then through reader and printer a second time. That second pass
 * ties the two together: whatever the printer writes for a row, NaN and Infinity included, the
 * reader must take back. Values built in code are checked at the end.
 */
#include "ai/compact_json.h"

#include <gtest/gtest.h>

#include <limits>

#include "base/json_reader.h"

namespace zpx::ai {
namespace {

struct Case {
  const char* name;
  std::string input;  // JSON text as the reader takes it
  std::string printed;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CompactJsonTest : public ::testing::TestWithParam<Case> {};

TEST_P(CompactJsonTest, PrintsOnOneLine) {
  const std::optional<json> value = parse_json(GetParam().input);
  // Stops the test on a row the reader rejects, because the next line dereferences the optional.
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(compact_json(*value), GetParam().printed);
  // What is printed reads back as the same value.
  const std::optional<json> again = parse_json(compact_json(*value));
  ASSERT_TRUE(again.has_value());
  // Text is compared instead of json values because NaN is unequal to itself, which would fail the
  // BareWords row.
  EXPECT_EQ(compact_json(*again), GetParam().printed);
}

// A repeated member keeps its first place and takes its last value, so z:1, a:2, z:3 prints z as 3
// ahead of a. Floats stay apart from integers: 3.0 keeps its .0 and 1e16 becomes 1e+16. Integers
// reach up to 18446744073709551615; a larger one turns into a float, and 1E400 overflows to
// Infinity.
const Case kCases[] = {
    {"Profile",
     R"({"platform":"game","monetized":false,"accounts":true,"backend":false,"multiplayer":false,"name":"별빛 덱","summary":"덱빌딩 로그라이트","emphasis":["게임 디자인","밸런싱"]})",
     R"({"platform": "game", "monetized": false, "accounts": true, "backend": false, "multiplayer": false, "name": "별빛 덱", "summary": "덱빌딩 로그라이트", "emphasis": ["게임 디자인", "밸런싱"]})"},
    {"OrderOfTheObject", R"({"z":1,"a":2,"z":3})", R"({"z": 3, "a": 2})"},
    {"EmptyContainers", R"({"o":{},"l":[],"n":null})", R"({"o": {}, "l": [], "n": null})"},
    {"Nested", R"({"a":[1,[2,{"b":[]}]]})", R"({"a": [1, [2, {"b": []}]]})"},
    {"ShortEscapes", R"({"s":"q\" b\\ n\n r\r t\t b\b f\f /"})",
     R"({"s": "q\" b\\ n\n r\r t\t b\b f\f /"})"},
    {"OtherControlCharacters", R"({"s":"\u0000\u0001\u001f\u001F\u000b"})",
     R"({"s": "\u0000\u0001\u001f\u001f\u000b"})"},
    // DEL and the C1 controls would reach a terminal raw, so they are escaped too.
    {"DeleteAndC1Escaped", "{\"s\":\"\x7f \\u0085 \\u009b \xc2\x9b \\u00a0 \\u009f\xc2\xa0\"}",
     "{\"s\": \"\\u007f \\u0085 \\u009b \\u009b \u00a0 \\u009f\u00a0\"}"},
    {"NonAsciiUnchanged", "{\"s\":\"é 한 😀 \\u00e9 \\ud83d\\ude00\"}", "{\"s\": \"é 한 😀 é 😀\"}"},
    {"EscapedMemberName", R"({"a\"b\n":1})", R"({"a\"b\n": 1})"},
    {"Integers",
     R"({"a":0,"b":-7,"c":9223372036854775807,"d":-9223372036854775808,"e":18446744073709551615})",
     R"({"a": 0, "b": -7, "c": 9223372036854775807, "d": -9223372036854775808, "e": 18446744073709551615})"},
    {"Floats", R"({"a":0.5,"b":3.0,"c":-2.25,"d":1e16,"e":1e-5,"f":0.1,"g":-0.0,"h":1E400})",
     R"({"a": 0.5, "b": 3.0, "c": -2.25, "d": 1e+16, "e": 1e-05, "f": 0.1, "g": -0.0, "h": Infinity})"},
    {"BareWords", R"({"a":NaN,"b":Infinity,"c":-Infinity})",
     R"({"a": NaN, "b": Infinity, "c": -Infinity})"},
    {"IntegerTooLargeIsAFloat", R"({"a":123456789012345678901234567890})",
     R"({"a": 1.2345678901234568e+29})"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CompactJsonTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CompactJson, ScalarsAndLists) {
  EXPECT_EQ(compact_json(json("x")), "\"x\"");
  EXPECT_EQ(compact_json(json(nullptr)), "null");
  EXPECT_EQ(compact_json(json::array({1, "a", nullptr})), "[1, \"a\", null]");
  EXPECT_EQ(compact_json(json(std::numeric_limits<double>::quiet_NaN())), "NaN");
}

}  // namespace
}  // namespace zpx::ai
