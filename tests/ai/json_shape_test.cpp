#include "ai/json_shape.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "compiler/json_reader.h"

namespace zpx::ai {
namespace {

bool reader_gives_object(std::string_view text) {
  const std::optional<json> value = parse_json(text);
  return value && value->is_object();
}

void expect_agreement(std::string_view text) {
  EXPECT_EQ(reads_as_json_object(text), reader_gives_object(text)) << "text: " << text;
}

std::string nested(int depth) {
  std::string text = "{\"a\":";
  for (int i = 1; i < depth; ++i) text += "[";
  text += "0";
  for (int i = 1; i < depth; ++i) text += "]";
  return text + "}";
}

TEST(JsonShape, AgreesWithTheReaderOnHandPickedTexts) {
  const std::vector<std::string> texts = {
      "{}",
      "{ }",
      " {}",
      "{} ",
      "{}\n",
      "{},",
      "{}}",
      "{} {}",
      "[]",
      "\"x\"",
      "1",
      "",
      "{\"a\":1}",
      "{\"a\" :1}",
      "{\"a\": 1 ,\"b\":2}",
      "{\"a\":1,}",
      "{,}",
      "{\"a\"}",
      "{\"a\":}",
      "{a:1}",
      "{'a':1}",
      "{\"a\":1 \"b\":2}",
      "{\"a\":[1,2,]}",
      "{\"a\":[,]}",
      "{\"a\":[]}",
      "{\"a\":[ ]}",
      "{\"a\":{}}",
      "{\"a\":{\"b\":{\"c\":[{}]}}}",
      "{\"a\":true}",
      "{\"a\":tru}",
      "{\"a\":truex}",
      "{\"a\":false}",
      "{\"a\":null}",
      "{\"a\":nul}",
      "{\"a\":NaN}",
      "{\"a\":nan}",
      "{\"a\":Infinity}",
      "{\"a\":-Infinity}",
      "{\"a\":+Infinity}",
      "{\"a\":Inf}",
      "{\"a\":-}",
      "{\"a\":-0}",
      "{\"a\":0}",
      "{\"a\":01}",
      "{\"a\":1.}",
      "{\"a\":.5}",
      "{\"a\":1.5}",
      "{\"a\":1e5}",
      "{\"a\":1E+5}",
      "{\"a\":1e-5}",
      "{\"a\":1e}",
      "{\"a\":1e+}",
      "{\"a\":+1}",
      "{\"a\":-1.25e-3}",
      "{\"a\":99999999999999999999999}",
      "{\"a\":1e999}",
      "{\"a\":\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"}",
      "{\"a\":\"\\x\"}",
      "{\"a\":\"\\'\"}",
      "{\"a\":\"\\u00e9\"}",
      "{\"a\":\"\\u00E9\"}",
      "{\"a\":\"\\u00g9\"}",
      "{\"a\":\"\\u00\"}",
      "{\"a\":\"\\u\"}",
      "{\"a\":\"\\uD83D\\uDE00\"}",
      "{\"a\":\"\\uD83D\"}",
      "{\"a\":\"\\uD83D\\u0041\"}",
      "{\"a\":\"\\uD83D\\uZZZZ\"}",
      "{\"a\":\"\\uD83D\\u00\"}",
      "{\"a\":\"\\uDE00\"}",
      "{\"a\":\"x\ty\"}",
      "{\"a\":\"x\ny\"}",
      "{\"a\":\"x\x1fy\"}",
      "{\"a\":\"x\x7fy\"}",
      "{\"a\":\"가나\"}",
      "{\"a\":\"\xff\xfe\"}",
      "{\"a\":\"x}",
      "{\"a\":\"x\\\"}",
      "{\"a\":\"x\\",
      "{\t\"a\"\r:\n1 }",
      "{\f\"a\":1}",
      "{\v\"a\":1}",
      "{\"a\":1}\f",
      "{\"\":1}",
      "{\"a\":\"}\"}",
      "{\"a\":\"{\"}}",
      "{\"a\":[1 2]}",
      "{\"a\":[1,[2,[3]]]}",
      "{\"a\":[1,[2,[3]]}",
      "{\"a\":1}\x00",
      std::string("{\"a\":\"\0\"}", 8),
  };
  for (const std::string& text : texts) expect_agreement(text);
}

TEST(JsonShape, AgreesWithTheReaderAtTheDepthLimit) {
  for (int depth = kMaxJsonDepth - 3; depth <= kMaxJsonDepth + 3; ++depth) {
    expect_agreement(nested(depth));
  }
  EXPECT_TRUE(reads_as_json_object(nested(kMaxJsonDepth - 1)));
  EXPECT_FALSE(reads_as_json_object(nested(kMaxJsonDepth + 1)));
  EXPECT_FALSE(reads_as_json_object(nested(100000)));
}

// Valid objects, mutated a few bytes at a time from an alphabet of JSON's own characters.
TEST(JsonShape, AgreesWithTheReaderOnMutatedTexts) {
  const std::vector<std::string> seeds = {
      R"({"platform":"game","monetized":false,"emphasis":["UI","네트워크"]})",
      R"({"coverage":[{"focus":"a","verdict":"gap","blocks":true,"n":-1.5e3}]})",
      R"({"a":{"b":[1,2,{"c":null}],"d":"x\"y\\z\u00e9"},"e":NaN,"f":-Infinity})",
      R"({ "k" : [ true , false , null , 0 , -0.0 , 12E+2 ] })",
  };
  const std::string alphabet = "{}[]\":,\\ \t\n\r\f0123456789-+.eEtrufalsnNIiy\x01\x7f";
  std::mt19937 random(20261220);
  for (int round = 0; round < 200000; ++round) {
    std::string text = seeds[random() % seeds.size()];
    const int edits = 1 + static_cast<int>(random() % 3);
    for (int e = 0; e < edits; ++e) {
      const std::size_t at = random() % (text.size() + 1);
      const char c = alphabet[random() % alphabet.size()];
      switch (random() % 3) {
        case 0:
          text.insert(at, 1, c);
          break;
        case 1:
          if (at < text.size()) text.erase(at, 1);
          break;
        default:
          if (at < text.size()) text[at] = c;
          break;
      }
    }
    if (reads_as_json_object(text) != reader_gives_object(text)) {
      ADD_FAILURE() << "disagree on: " << text;
      return;
    }
  }
}

}  // namespace
}  // namespace zpx::ai
