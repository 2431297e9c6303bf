// The screenshot tool's options, read by the program's parser.
#include "app/gui/tools/shot_options.h"

#include <string>

#include <gtest/gtest.h>

namespace zpx::gui {

// Lets a failed comparison of two option sets show every field by name. It stands outside the
// unnamed namespace, next to the type's own namespace members, where GoogleTest's lookup finds it.
// The manifest is printed as "update", the name of the option that fills it.
void PrintTo(const ShotOptions& o, std::ostream* out) {
  *out << "{what=" << o.what << " width=" << o.width << " height=" << o.height
       << " scale=" << o.scale << " lang=" << o.lang << " glyph=" << o.glyph << " grab=" << o.grab
       << " out=" << o.out << " state=" << o.state << " update=" << o.manifest
       << " update-fails=" << o.update_fails << " dialog-shot=" << o.dialog_shot
       << " describe=" << o.describe << " fonts=" << o.fonts << "}";
}

namespace {

using Args = std::vector<std::string>;
// Handed to the parser as the default glyph path. The tests only compare the text, so no such file
// is needed.
constexpr std::string_view kGlyph = "/glyph.png";

// Builds an expected result from the defaults plus the changes a row names. The glyph is set first
// because the parser is given the same default, and a row may still override it. A plain function
// pointer is enough, since the lambdas passed in capture nothing.
ShotOptions with(void (*change)(ShotOptions&)) {
  ShotOptions o;
  o.glyph = kGlyph;
  change(o);
  return o;
}

struct RunRow {
  std::string name;
  Args args;
  // The complete result and not just the changed fields, so an option that spilled into another
  // field would be noticed.
  ShotOptions expected;
};

void PrintTo(const RunRow& row, std::ostream* out) { *out << row.name; }

class ShotOptionsTest : public ::testing::TestWithParam<RunRow> {};

TEST_P(ShotOptionsTest, ReadsEveryOptionIntoItsField) {
  const ShotParse parsed = parse_shot_options(GetParam().args, kGlyph);
  // Stops before the options are compared if parsing was refused, and prints the parser's message
  // to show why.
  ASSERT_EQ(parsed.kind, ShotParse::Kind::run) << parsed.text;
  EXPECT_EQ(parsed.options, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Tool, ShotOptionsTest,
    ::testing::Values(
        RunRow{
            "only_the_output", {"--out", "a.png"}, with([](ShotOptions& o) { o.out = "a.png"; })},
        RunRow{"the_banner_at_a_scale",
               {"--what", "hero", "--width", "1085", "--scale", "1.25", "--glyph", "none",
                "--out=b.png"},
               with([](ShotOptions& o) {
                 // This row also mixes both spellings, a value as the next argument and a value
                 // after an equals sign.
                 o.what = "hero";
                 o.width = 1085;
                 o.scale = 1.25;
                 // The word is kept as given and replaces the default path; the parser does not
                 // turn it into an empty value.
                 o.glyph = "none";
                 o.out = "b.png";
               })},
        RunRow{"the_window_after_an_update_that_fails",
               {"--what",         "window",  "--state",       "analyzed",
                "--describe",     "a shop",  "--update",      R"({"version": "9.9.9"})",
                "--update-fails", "no disk", "--dialog-shot", "d.png",
                "--height",       "700",     "--lang",        "en",
                "--grab",         "screen",  "--out",         "w.png"},
               with([](ShotOptions& o) {
                 o.state = "analyzed";
                 o.describe = "a shop";
                 // Filled by --update. The text is stored unparsed, with its quotes and braces
                 // intact.
                 o.manifest = R"({"version": "9.9.9"})";
                 o.update_fails = "no disk";
                 o.dialog_shot = "d.png";
                 o.height = 700;
                 o.lang = "en";
                 o.grab = "screen";
                 o.out = "w.png";
               })},
        RunRow{
            "the_fonts_need_no_output", {"--fonts"}, with([](ShotOptions& o) { o.fonts = true; })}),
    [](const auto& info) { return info.param.name; });

struct RefusalRow {
  std::string name;
  Args args;
  // Only the message itself. The test adds the program name before it and the line break after it.
  std::string error;
};

void PrintTo(const RefusalRow& row, std::ostream* out) { *out << row.name; }

class ShotRefusalTest : public ::testing::TestWithParam<RefusalRow> {};

// A refusal returns the usage and the error in one text. The start and the end are checked
// separately, so the usage lines in between can change without breaking these rows.
TEST_P(ShotRefusalTest, EndsTheUsageWithTheError) {
  const ShotParse parsed = parse_shot_options(GetParam().args, kGlyph);
  EXPECT_EQ(parsed.kind, ShotParse::Kind::usage_error);
  EXPECT_TRUE(
      parsed.text.starts_with("usage: zpx-gui-shot [-h] [--what {hero,widgets,window,list}]"))
      << parsed.text;
  // The leading line break makes sure that the error begins a line of its own.
  EXPECT_TRUE(parsed.text.ends_with("\nzpx-gui-shot: error: " + GetParam().error + "\n"))
      << parsed.text;
}

// An empty --out= is refused with the same message as a missing one. The numeric rows show that a
// value has to be a number as a whole: "1,5" is refused and not read as 1. For a wrong choice the
// message lists the allowed ones in their fixed order.
INSTANTIATE_TEST_SUITE_P(
    Tool, ShotRefusalTest,
    ::testing::Values(
        RefusalRow{"no_output", {"--what", "hero"}, "the following arguments are required: --out"},
        RefusalRow{"an_empty_output", {"--out="}, "the following arguments are required: --out"},
        RefusalRow{"an_unknown_subject",
                   {"--what", "menu", "--out", "a.png"},
                   "argument --what: invalid choice: 'menu' (choose from 'hero', 'widgets', "
                   "'window', 'list')"},
        RefusalRow{"an_unknown_grab",
                   {"--grab", "window", "--out", "a.png"},
                   "argument --grab: invalid choice: 'window' (choose from 'widget', 'screen')"},
        RefusalRow{"a_width_that_is_no_number",
                   {"--width", "wide", "--out", "a.png"},
                   "argument --width: invalid int value: 'wide'"},
        RefusalRow{"a_scale_with_a_comma",
                   {"--scale", "1,5", "--out", "a.png"},
                   "argument --scale: invalid float value: '1,5'"},
        RefusalRow{"an_unknown_option",
                   {"--out", "a.png", "--colour"},
                   "unrecognized arguments: --colour"}),
    [](const auto& info) { return info.param.name; });

TEST(ShotOptionsTest, HelpGoesToStandardOutputWithEveryOption) {
  const ShotParse parsed = parse_shot_options({"--help"}, kGlyph);
  // Help has a kind of its own and needs no --out, so asking for it is not a usage error.
  EXPECT_EQ(parsed.kind, ShotParse::Kind::help);
  for (const char* option : {"--what", "--state", "--update-fails", "--dialog-shot", "--fonts"}) {
    // The line break and two spaces match only an entry in the option list, so a mention in the
    // usage line at the top does not count.
    EXPECT_NE(parsed.text.find(std::string("\n  ") + option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace zpx::gui
