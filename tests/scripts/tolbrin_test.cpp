// The YAML module through its C interface, opened at run time the way the program opens it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "tolbrin.h"

namespace {

using nlohmann::ordered_json;
using namespace std::literals;

class Module {
 public:
  Module() : handle_(dlopen(ZPX_TOLBRIN_PATH, RTLD_NOW | RTLD_LOCAL)) {
    if (handle_ == nullptr) return;
    load_ = reinterpret_cast<decltype(&load_yaml)>(dlsym(handle_, "load_yaml"));
    free_ = reinterpret_cast<decltype(&tolbrin_free)>(dlsym(handle_, "tolbrin_free"));
  }
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;
  ~Module() {
    if (handle_ != nullptr) dlclose(handle_);
  }

  bool loaded() const { return load_ != nullptr && free_ != nullptr; }
  int load(const char* text, size_t length, char** out) const { return load_(text, length, out); }
  void release(char* text) const { free_(text); }

 private:
  void* handle_;
  decltype(&load_yaml) load_ = nullptr;
  decltype(&tolbrin_free) free_ = nullptr;
};

const Module& module() {
  static const Module opened;
  return opened;
}

struct Result {
  int status;
  std::string text;
};

Result call(const char* text, size_t length) {
  if (!module().loaded()) {
    ADD_FAILURE() << "cannot open " << ZPX_TOLBRIN_PATH << ": " << dlerror();
    return {-1, ""};
  }
  char* out = nullptr;
  int status = module().load(text, length, &out);
  if (out == nullptr) {
    ADD_FAILURE() << "load_yaml left its result unset";
    return {status, ""};
  }
  Result result{status, out};
  module().release(out);
  return result;
}

// The text goes in a buffer of exactly its size, so a read past `length` trips the sanitizer.
Result load(std::string_view yaml) {
  auto bytes = std::make_unique<char[]>(yaml.size());
  std::memcpy(bytes.get(), yaml.data(), yaml.size());
  return call(bytes.get(), yaml.size());
}

// Parsing both sides and dumping them compares member order and integer against float too.
void expect_document(std::string_view yaml, std::string_view expected_json) {
  Result result = load(yaml);
  ASSERT_EQ(result.status, 0) << result.text;
  ASSERT_TRUE(ordered_json::accept(result.text)) << result.text;
  EXPECT_EQ(ordered_json::parse(result.text).dump(), ordered_json::parse(expected_json).dump())
      << "raw output: " << result.text;
}

struct Case {
  std::string name;
  std::string yaml;
  std::string json;
};

void PrintTo(const Case& row, std::ostream* out) { *out << row.name; }

std::string case_name(const testing::TestParamInfo<Case>& info) { return info.param.name; }

// A value as the plain, quoted or tagged scalar of one key, so the row reads as the scalar.
class ScalarTyping : public testing::TestWithParam<Case> {};

TEST_P(ScalarTyping, GivesTheCoreSchemaValue) {
  expect_document("v: " + GetParam().yaml + "\n", R"({"v":)" + GetParam().json + "}");
}

const Case kScalarTypingRows[] = {
    {"tilde_is_null", "~", "null"},
    {"null_lower", "null", "null"},
    {"null_title", "Null", "null"},
    {"null_upper", "NULL", "null"},
    {"empty_is_null", "", "null"},
    {"mixed_case_null_is_text", "nULL", R"("nULL")"},
    {"true_lower", "true", "true"},
    {"true_title", "True", "true"},
    {"true_upper", "TRUE", "true"},
    {"false_lower", "false", "false"},
    {"false_title", "False", "false"},
    {"false_upper", "FALSE", "false"},
    {"yes_is_text", "yes", R"("yes")"},
    {"off_is_text", "off", R"("off")"},
    {"mixed_case_bool_is_text", "tRUE", R"("tRUE")"},
    {"integer", "42", "42"},
    {"negative_integer", "-17", "-17"},
    {"plus_integer", "+12", "12"},
    {"leading_zeros_are_decimal", "012", "12"},
    {"negative_zero_integer", "-0", "0"},
    {"octal", "0o17", "15"},
    {"hex", "0x1F", "31"},
    {"hex_lower", "0xff", "255"},
    {"bad_octal_digit_is_text", "0o18", R"("0o18")"},
    {"upper_hex_prefix_is_text", "0X1F", R"("0X1F")"},
    {"signed_hex_is_text", "-0x1", R"("-0x1")"},
    {"underscores_are_text", "1_000", R"("1_000")"},
    {"sexagesimal_is_text", "1:30", R"("1:30")"},
    {"float", "1.5", "1.5"},
    {"point_without_fraction", "1.", "1.0"},
    {"fraction_without_whole", ".5", "0.5"},
    {"negative_fraction", "-.5", "-0.5"},
    {"signed_exponent", "+2.5e3", "2500.0"},
    {"exponent_without_point", "1e3", "1000.0"},
    {"upper_exponent", "6.5E-2", "0.065"},
    {"float_leading_zeros", "007.25", "7.25"},
    {"lone_point_is_text", ".", R"(".")"},
    {"two_points_are_text", "1.2.3", R"("1.2.3")"},
    {"empty_exponent_is_text", "1e", R"("1e")"},
    {"version_is_text", "v1.2", R"("v1.2")"},
    {"signed_nan_is_text", "-.nan", R"("-.nan")"},
    {"odd_case_inf_is_text", ".inF", R"(".inF")"},
    {"single_quoted_number", "'42'", R"("42")"},
    {"double_quoted_bool", R"("true")", R"("true")"},
    {"single_quoted_null", "'null'", R"("null")"},
    {"quoted_tilde", "'~'", R"("~")"},
    {"empty_single_quoted", "''", R"("")"},
    {"empty_double_quoted", R"("")", R"("")"},
    {"block_number", "|-\n  12", R"("12")"},
    {"str_tag_number", "!!str 42", R"("42")"},
    {"str_tag_empty", "!!str", R"("")"},
    {"bare_tag_bool", "! true", R"("true")"},
    {"text", "hello world", R"("hello world")"},
};

INSTANTIATE_TEST_SUITE_P(Tolbrin, ScalarTyping, testing::ValuesIn(kScalarTypingRows), case_name);

// Forms whose exact text matters: Infinity and NaN are outside JSON, and digits beyond 64 bits
// must survive unrounded.
class NumberText : public testing::TestWithParam<Case> {};

TEST_P(NumberText, IsWrittenExactly) {
  Result result = load("v: " + GetParam().yaml + "\n");
  ASSERT_EQ(result.status, 0) << result.text;
  EXPECT_EQ(result.text, R"({"v":)" + GetParam().json + "}");
}

const Case kNumberTextRows[] = {
    {"inf_lower", ".inf", "Infinity"},
    {"inf_title", ".Inf", "Infinity"},
    {"inf_upper", ".INF", "Infinity"},
    {"plus_inf", "+.inf", "Infinity"},
    {"minus_inf", "-.inf", "-Infinity"},
    {"minus_inf_upper", "-.INF", "-Infinity"},
    {"nan_lower", ".nan", "NaN"},
    {"nan_title", ".NaN", "NaN"},
    {"nan_upper", ".NAN", "NaN"},
    {"point_without_fraction", "1.e5", "1.0e5"},
    {"plus_sign_dropped", "+2.5e3", "2.5e3"},
    {"zeros_dropped", "-00012", "-12"},
    {"wide_decimal", "123456789012345678901234567890", "123456789012345678901234567890"},
    {"largest_64_bit_hex", "0xFFFFFFFFFFFFFFFF", "18446744073709551615"},
    {"wide_hex", "0x10000000000000000", "18446744073709551616"},
    {"wide_octal", "0o777777777777777777777777", "4722366482869645213695"},
    {"hex_zeros", "0x0000", "0"},
    // Past 1024 bits every value is beyond a double, read as infinity; the digits are not
    // converted (that costs the square of their number).
    {"hex_of_1024_bits", "0x" + std::string(256, 'f'),
     "1797693134862315907729305190789024733617976978942306572734300811577326758055009631327084773"
     "2240753602112011387987139335765878976881441662249284743063947412437776789342486548527630221"
     "9601246094119453082952085005768838150682342462881473913110540827237163350510684586298239947"
     "245938479716304835356329624224137215"},
    {"hex_of_1025_bits", "0x1" + std::string(256, '0'), "Infinity"},
    {"octal_of_1024_bits", "0o1" + std::string(341, '7'),
     "1797693134862315907729305190789024733617976978942306572734300811577326758055009631327084773"
     "2240753602112011387987139335765878976881441662249284743063947412437776789342486548527630221"
     "9601246094119453082952085005768838150682342462881473913110540827237163350510684586298239947"
     "245938479716304835356329624224137215"},
    {"octal_of_1025_bits", "0o2" + std::string(341, '0'), "Infinity"},
    {"hex_of_300000_digits", "0x" + std::string(300000, 'f'), "Infinity"},
    {"leading_zeros_do_not_count", "0x" + std::string(300000, '0') + "1F", "31"},
};

INSTANTIATE_TEST_SUITE_P(Tolbrin, NumberText, testing::ValuesIn(kNumberTextRows), case_name);

class Keys : public testing::TestWithParam<Case> {};

TEST_P(Keys, AreAlwaysText) { expect_document(GetParam().yaml, GetParam().json); }

const Case kKeyRows[] = {
    {"scalar_lookalikes", "1: a\ntrue: b\nnull: c\n~: d\n0x10: e\n1.5: f\n.inf: g\n",
     R"({"1":"a","true":"b","null":"c","~":"d","0x10":"e","1.5":"f",".inf":"g"})"},
    {"quoted_and_plain_are_one_key", "1: a\n'1': b\n", R"({"1":"b"})"},
    {"empty_quoted", "'': a\n", R"({"":"a"})"},
    {"tagged", "!!str 7: a\n", R"({"7":"a"})"},
    {"block_scalar", "? |\n  block\n: a\n", R"({"block\n":"a"})"},
    {"in_flow_mapping", "{1: a, null: b, false: c}", R"({"1":"a","null":"b","false":"c"})"},
};

INSTANTIATE_TEST_SUITE_P(Tolbrin, Keys, testing::ValuesIn(kKeyRows), case_name);

TEST(Tolbrin, RepeatedKeyKeepsFirstPlaceAndLastValue) {
  // Raw text, because a JSON reader would hide a key written twice.
  struct Row {
    std::string yaml;
    std::string json;
  };
  const Row rows[] = {
      {"b: 1\na: 2\nb: 3\n", R"({"b":3,"a":2})"},
      {"a: {x: 1}\nb: 2\na: [3]\n", R"({"a":[3],"b":2})"},
      {"outer:\n  k: 1\n  j: 2\n  k: [x]\n", R"({"outer":{"k":["x"],"j":2}})"},
      {"{a: 1, b: 2, a: 3, a: 4}", R"({"a":4,"b":2})"},
  };
  for (const Row& row : rows) {
    Result result = load(row.yaml);
    EXPECT_EQ(result.status, 0) << row.yaml;
    EXPECT_EQ(result.text, row.json) << row.yaml;
  }
}

class Collections : public testing::TestWithParam<Case> {};

TEST_P(Collections, KeepTheirShapeAndOrder) { expect_document(GetParam().yaml, GetParam().json); }

const Case kCollectionRows[] = {
    {"mapping_order", "zeta: 1\nalpha: 2\nmid: 3\n", R"({"zeta":1,"alpha":2,"mid":3})"},
    {"nested_mapping_order", "b:\n  y: 1\n  x: 2\na: 3\n", R"({"b":{"y":1,"x":2},"a":3})"},
    {"block_list", "- a\n- 2\n- ~\n", R"(["a",2,null])"},
    {"list_at_key_indent", "k:\n- a\n- b\nn: 1\n", R"({"k":["a","b"],"n":1})"},
    {"nested_block_lists", "- - a\n  - b\n- c\n", R"([["a","b"],"c"])"},
    {"empty_list_items", "- \n-\n- x\n", R"([null,null,"x"])"},
    {"list_of_mappings", "- id: one\n  on: [game]\n- id: two\n  on: any\n",
     R"([{"id":"one","on":["game"]},{"id":"two","on":"any"}])"},
    {"empty_value", "a:\nb: 1\n", R"({"a":null,"b":1})"},
    {"flow_list", "[a, 'b', 1, [2, {c: d}]]", R"(["a","b",1,[2,{"c":"d"}]])"},
    {"flow_list_over_lines", "l: [a,\n  b,\n  c]\n", R"({"l":["a","b","c"]})"},
    {"flow_trailing_comma", "[a, b, ]", R"(["a","b"])"},
    {"flow_mapping", "{b: 1, a: [x, y]}", R"({"b":1,"a":["x","y"]})"},
    {"empty_flow", "{l: [], m: {}}", R"({"l":[],"m":{}})"},
    {"collection_tags", "!!map {a: !!seq [1], b: ! [2]}", R"({"a":[1],"b":[2]})"},
    {"anchor_ignored", "a: &base {x: 1}\n", R"({"a":{"x":1}})"},
    {"data_file",
     "rules:\n  - id: lint\n    level: project\n    engine: [unity, web]\n"
     "    text: >-\n      Run the linter\n      before commit.\n  - id: own\n"
     "    level: user\n    engine:\n",
     R"({"rules":[{"id":"lint","level":"project","engine":["unity","web"],)"
     R"("text":"Run the linter before commit."},{"id":"own","level":"user","engine":null}]})"},
};

INSTANTIATE_TEST_SUITE_P(Tolbrin, Collections, testing::ValuesIn(kCollectionRows), case_name);

class BlockScalars : public testing::TestWithParam<Case> {};

TEST_P(BlockScalars, FollowTheirChomping) { expect_document(GetParam().yaml, GetParam().json); }

const Case kBlockScalarRows[] = {
    {"literal_clip", "v: |\n  a\n  b\n\n", R"({"v":"a\nb\n"})"},
    {"literal_strip", "v: |-\n  a\n  b\n\n", R"({"v":"a\nb"})"},
    {"literal_keep", "v: |+\n  a\n  b\n\n", R"({"v":"a\nb\n\n"})"},
    {"literal_one_line", "v: |\n  one\nw: 1\n", R"({"v":"one\n","w":1})"},
    {"literal_indent_indicator", "v: |2\n    x\n  y\n", R"({"v":"  x\ny\n"})"},
    {"literal_at_end_of_text", "v: |\n  a", R"({"v":"a"})"},
    {"folded_clip", "v: >\n  a\n  b\n\n  c\n", R"({"v":"a b\nc\n"})"},
    {"folded_strip", "v: >-\n  a\n  b\n", R"({"v":"a b"})"},
    {"folded_keep", "v: >+\n  a\n\n", R"({"v":"a\n\n"})"},
    {"folded_more_indented", "v: >\n  a\n    b\n  c\n", R"({"v":"a\n  b\nc\n"})"},
    {"in_list", "- |\n  x\n- >-\n  y\n  z\n", R"(["x\n","y z"])"},
};

INSTANTIATE_TEST_SUITE_P(Tolbrin, BlockScalars, testing::ValuesIn(kBlockScalarRows), case_name);

class MultiLineScalars : public testing::TestWithParam<Case> {};

TEST_P(MultiLineScalars, FoldLikeYaml) { expect_document(GetParam().yaml, GetParam().json); }

const Case kMultiLineScalarRows[] = {
    {"plain", "v: a\n  b\n\n  c\n", R"({"v":"a b\nc"})"},
    {"plain_digits_become_text", "v: 1\n  2\n", R"({"v":"1 2"})"},
    {"single_quoted", "v: 'a\n  b'\n", R"({"v":"a b"})"},
    {"single_quoted_quote", "v: 'it''s'\n", R"({"v":"it's"})"},
    {"double_quoted", "v: \"a\n  b\n\n  c\"\n", R"({"v":"a b\nc"})"},
    {"double_quoted_escaped_break", "v: \"ab\\\n  cd\"\n", R"({"v":"abcd"})"},
    {"double_quoted_escapes", R"(v: "t\tn\n\u00e9\x41\"")", R"({"v":"t\tn\né\u0041\""})"},
};

INSTANTIATE_TEST_SUITE_P(Tolbrin, MultiLineScalars, testing::ValuesIn(kMultiLineScalarRows),
                         case_name);

class DocumentFrame : public testing::TestWithParam<Case> {};

TEST_P(DocumentFrame, IsReadAroundTheContent) { expect_document(GetParam().yaml, GetParam().json); }

const Case kDocumentFrameRows[] = {
    {"empty_text", "", "null"},
    {"blank_lines", "\n\n", "null"},
    {"only_comments", "# one\n  # two\n", "null"},
    {"bare_start_marker", "---\n", "null"},
    {"start_and_end_markers", "--- # note\n...\n", "null"},
    {"start_marker", "---\na: 1\n", R"({"a":1})"},
    {"end_marker", "a: 1\n...\n# after\n", R"({"a":1})"},
    {"version_directive", "%YAML 1.2\n---\na: 1\n", R"({"a":1})"},
    {"byte_order_mark", "\uFEFFa: 1\n", R"({"a":1})"},
    {"byte_order_mark_only", "\uFEFF", "null"},
    {"comments_around_entries", "# head\na: 1 # tail\n# mid\nb: [x, # in\n  y]\n",
     R"({"a":1,"b":["x","y"]})"},
    {"hash_inside_text", "a: 'x # y'\nb: x#y\n", R"({"a":"x # y","b":"x#y"})"},
    {"non_ascii_text", "이름: 한글 😀\n", R"({"이름":"한글 😀"})"},
};

INSTANTIATE_TEST_SUITE_P(Tolbrin, DocumentFrame, testing::ValuesIn(kDocumentFrameRows), case_name);

TEST(Tolbrin, EscapesControlCharactersAndKeepsUtf8) {
  Result result = load(R"("k\"ey": "\0\x01\x1f\b\f\r\t\n\\/é한😀")");
  ASSERT_EQ(result.status, 0) << result.text;
  EXPECT_EQ(result.text, R"({"k\"ey":"\u0000\u0001\u001f\b\f\r\t\n\\/é한😀"})");
}

TEST(Tolbrin, ReadsOnlyTheGivenLength) {
  std::string_view text = "a: 1\nb: 2\n";
  Result result = load(text.substr(0, 4));
  ASSERT_EQ(result.status, 0) << result.text;
  EXPECT_EQ(result.text, R"({"a":1})");
}

TEST(Tolbrin, NoTextIsAnEmptyDocument) {
  Result result = call(nullptr, 0);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.text, "null");
}

std::string nested_flow_lists(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

// Each level a mapping one space deeper than the last, on a line of its own.
std::string nested_block_mappings(std::size_t depth) {
  std::string text;
  for (std::size_t level = 0; level < depth; ++level) {
    text += std::string(level, ' ') + "k:" + (level + 1 == depth ? " v" : "") + "\n";
  }
  return text;
}

// Levels down the first member of each container, counting the innermost empty one.
std::size_t depth_of(const ordered_json& value) {
  std::size_t depth = 0;
  const ordered_json* at = &value;
  while (at->is_structured()) {
    ++depth;
    if (at->empty()) break;
    at = at->is_array() ? &at->front() : &at->begin().value();
  }
  return depth;
}

TEST(Tolbrin, NestsUpTo512Levels) {
  for (const std::string& yaml : {nested_flow_lists(512), nested_block_mappings(512)}) {
    Result result = load(yaml);
    ASSERT_EQ(result.status, 0) << result.text.substr(0, 200);
    EXPECT_EQ(depth_of(ordered_json::parse(result.text)), 512u);
  }
}

struct ErrorCase {
  std::string name;
  std::string yaml;
  std::string position;  // the message's opening "line N, column M: "
  std::string problem;   // a part of the description
};

void PrintTo(const ErrorCase& row, std::ostream* out) { *out << row.name; }

std::string error_case_name(const testing::TestParamInfo<ErrorCase>& info) {
  return info.param.name;
}

class Errors : public testing::TestWithParam<ErrorCase> {};

TEST_P(Errors, FailWithLineAndColumn) {
  Result result = load(GetParam().yaml);
  EXPECT_NE(result.status, 0) << result.text;
  EXPECT_TRUE(result.text.starts_with(GetParam().position)) << result.text;
  EXPECT_NE(result.text.find(GetParam().problem), std::string::npos) << result.text;
}

const ErrorCase kErrorRows[] = {
    {"bad_utf8_on_line_3", "a: 1\nb: 2\nc: x\xFF\n",
     "line 3, column 5: ", "invalid leading UTF-8 octet (byte 0xFF)"},
    {"bad_utf8_counts_characters", "é: ok\nk: 한\xFF\n", "line 2, column 5: ", "UTF-8"},
    {"bad_utf8_after_byte_order_mark", "\uFEFFab\xFF", "line 1, column 3: ", "UTF-8"},
    {"bad_utf8_trailing_byte", "a: \xC3(\n", "line 1, column 4: ", "invalid trailing UTF-8 octet"},
    {"truncated_utf8_at_end", "a: \xC3", "line 1, column 4: ", "incomplete UTF-8 octet sequence"},
    {"overlong_utf8", "a: \xC0\xAF\n", "line 1, column 4: ", "UTF-8"},
    {"encoded_surrogate", "a: \xED\xA0\x80\n",
     "line 1, column 4: ", "invalid Unicode character (U+D800)"},
    {"utf16_text",
     "\xFF\xFE"
     "a\0:\0"s,
     "line 1, column 1: ", "UTF-8"},
    {"nul_byte", "a: 1\nb: x\0y\n"s,
     "line 2, column 5: ", "control characters are not allowed (U+0000)"},
    {"unclosed_flow_list", "a: [1, 2\nb: 3\n",
     "line 2, column 2: ", "while parsing a flow sequence that starts at line 1, column 4"},
    {"unclosed_flow_list_at_end", "a: [1, 2\n",
     "line 2, column 1: ", "did not find expected ',' or ']'"},
    {"unclosed_quote", "a: 'abc\n",
     "line 2, column 1: ", "while scanning a quoted scalar that starts at line 1, column 4"},
    {"tab_indentation", "a:\n\tb: 1\n",
     "line 2, column 1: ", "found character that cannot start any token"},
    {"bad_indentation", "a: 1\n b: 2\n", "line 2, column 3: ", "mapping values are not allowed"},
    {"alias", "a: &x 1\nb: *x\n", "line 2, column 4: ", "aliases are not supported"},
    {"second_document", "a: 1\n---\nb: 2\n",
     "line 2, column 1: ", "a second document is not supported"},
    {"second_document_after_end", "a: 1\n...\n---\nb: 2\n",
     "line 3, column 1: ", "a second document is not supported"},
    {"text_after_end_marker", "a: 1\n...\nb: 2\n",
     "line 3, column 1: ", "did not find expected <document start>"},
    {"mapping_as_key", "? {a: 1}\n: v\n", "line 1, column 3: ", "a mapping cannot be a key"},
    {"sequence_as_key", "x:\n  {[a, b]: 1}\n", "line 2, column 4: ", "a sequence cannot be a key"},
    {"int_tag", "v: !!int 3\n", "line 1, column 4: ", "the tag !!int is not supported"},
    {"local_tag", "a: 1\nv: !local x\n", "line 2, column 4: ", "the tag !local is not supported"},
    {"sequence_tag_on_mapping", "v: !!seq {a: 1}\n",
     "line 1, column 4: ", "the tag !!seq is not supported"},
    {"flow_nesting_too_deep", nested_flow_lists(513),
     "line 1, column 513: ", "nesting is deeper than 512 levels"},
    {"block_nesting_too_deep", nested_block_mappings(513),
     "line 513, column 513: ", "nesting is deeper than 512 levels"},
};

INSTANTIATE_TEST_SUITE_P(Tolbrin, Errors, testing::ValuesIn(kErrorRows), error_case_name);

std::string shown(std::string_view bytes) {
  return ordered_json(std::string(bytes))
      .dump(-1, ' ', true, ordered_json::error_handler_t::replace);
}

// Whatever the bytes, the module answers with JSON or with a positioned message.
void expect_json_or_message(std::string_view yaml) {
  static const std::regex message("line [1-9][0-9]*, column [1-9][0-9]*: .+");
  Result result = load(yaml);
  if (result.status == 0) {
    bool has_non_finite = result.text.find("NaN") != std::string::npos ||
                          result.text.find("Infinity") != std::string::npos;
    EXPECT_TRUE(has_non_finite || ordered_json::accept(result.text))
        << "input: " << shown(yaml) << "\noutput: " << result.text;
  } else {
    EXPECT_TRUE(std::regex_match(result.text, message))
        << "input: " << shown(yaml) << "\noutput: " << result.text;
  }
}

TEST(Tolbrin, EveryCutOfADataFileAnswers) {
  const std::string text =
      "\uFEFF# rules\n---\nrules:\n  - id: r1\n    engine: [unity, \"web\"]\n"
      "    text: |-\n      첫 줄\n      second\n    n: 0x1F\n  - {id: r2, level: user, x: .5}\n"
      "other: 'it''s'\n...\n";
  for (std::size_t length = 0; length <= text.size(); ++length) {
    expect_json_or_message(std::string_view(text).substr(0, length));
  }
}

TEST(Tolbrin, RandomBytesAnswer) {
  constexpr std::string_view kAlphabet =
      "ab1.-:[]{},'\"|>#&*!?%~ \t\n\n\0\x7F\xC3\xA9\xFF\xEF\xBB\xBF"sv;
  std::mt19937 random(20240611);
  std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
  std::uniform_int_distribution<std::size_t> length_of(0, 40);
  for (int round = 0; round < 3000; ++round) {
    std::string yaml;
    for (std::size_t length = length_of(random); yaml.size() < length;)
      yaml += kAlphabet[pick(random)];
    expect_json_or_message(yaml);
  }
}

}  // namespace
