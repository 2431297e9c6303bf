// The general command-line parser on a table of its own: what the program's options leave out.
#include "app/option_parser.h"

#include <gtest/gtest.h>

#include <ostream>

namespace zpx::app {
namespace {

using Kind = ParsedLine::Kind;
using Args = std::vector<std::string>;

const CommandLine kTool = {"tool",
                           "A tool.",
                           {
                               {"-h", "--help", OptionKind::help, {}, {}, "", "show help"},
                               {"", "--size", OptionKind::value, {}, "7", "N", "how big"},
                               {"", "--shape", OptionKind::value, {"round", "square"}, {}, ""},
                               {"", "--fast", OptionKind::flag},
                               {"", "--fancy", OptionKind::flag},
                           }};

const std::string kUsage =
    "usage: tool [-h] [--size N] [--shape {round,square}] [--fast] [--fancy]\n";

struct ValuesRow {
  std::string name;
  Args args;
  OptionValues values;
};

void PrintTo(const ValuesRow& row, std::ostream* out) { *out << row.name; }

class OptionValuesTest : public ::testing::TestWithParam<ValuesRow> {};

TEST_P(OptionValuesTest, HoldsOneEntryPerRowInTheTablesOrder) {
  const ParsedLine parsed = parse_command_line(kTool, GetParam().args);
  EXPECT_EQ(parsed.kind, Kind::run) << parsed.text;
  EXPECT_EQ(parsed.values, GetParam().values);
  EXPECT_EQ(parsed.text, "");
}

INSTANTIATE_TEST_SUITE_P(
    Tool, OptionValuesTest,
    ::testing::Values(
        ValuesRow{"defaults_and_absent_flags", {}, {{}, "7", {}, {}, {}}},
        ValuesRow{"a_given_flag_is_empty_text", {"--fancy"}, {{}, "7", {}, {}, ""}},
        ValuesRow{"the_last_value_wins", {"--size", "1", "--size=2"}, {{}, "2", {}, {}, {}}},
        ValuesRow{"a_unique_prefix", {"--sh", "round", "--fas"}, {{}, "7", "round", "", {}}},
        ValuesRow{
            "after_the_separator_nothing_is_an_option", {"--fast", "--"}, {{}, "7", {}, "", {}}}),
    [](const auto& info) { return info.param.name; });

TEST(OptionParserTest, TheHelpNamesTheProgramAndItsDescriptionAndKeepsWhatCameBefore) {
  const ParsedLine parsed = parse_command_line(kTool, {"--size", "3", "-h", "--fast"});
  EXPECT_EQ(parsed.kind, Kind::help);
  EXPECT_EQ(parsed.text, kUsage +
                             "\nA tool.\n\noptions:\n"
                             "  -h, --help            show help\n"
                             "  --size N              how big\n"
                             "  --shape {round,square}\n"
                             "  --fast\n"
                             "  --fancy\n");
  EXPECT_EQ(parsed.values, (OptionValues{{}, "3", {}, {}, {}}));
}

struct RefusalRow {
  std::string name;
  Args args;
  std::string error;
};

void PrintTo(const RefusalRow& row, std::ostream* out) { *out << row.name; }

class OptionRefusalTest : public ::testing::TestWithParam<RefusalRow> {};

TEST_P(OptionRefusalTest, GivesTheUsageAndTheErrorUnderTheProgramsName) {
  const ParsedLine parsed = parse_command_line(kTool, GetParam().args);
  EXPECT_EQ(parsed.kind, Kind::usage_error);
  EXPECT_EQ(parsed.text, kUsage + "tool: error: " + GetParam().error + "\n");
  EXPECT_TRUE(parsed.values.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Tool, OptionRefusalTest,
    ::testing::Values(
        RefusalRow{
            "an_ambiguous_prefix", {"--fa"}, "ambiguous option: --fa could match --fast, --fancy"},
        RefusalRow{"a_choice_not_in_the_table",
                   {"--shape", "oval"},
                   "argument --shape: invalid choice: 'oval' (choose from 'round', 'square')"},
        RefusalRow{"a_missing_value", {"--size"}, "argument --size: expected one argument"},
        RefusalRow{"a_value_for_a_flag",
                   {"--fast=yes"},
                   "argument --fast: ignored explicit argument 'yes'"},
        RefusalRow{"strays", {"x", "--", "y"}, "unrecognized arguments: x y"}),
    [](const auto& info) { return info.param.name; });

TEST(OptionParserTest, ARefusalFoundLaterReadsAsTheParsersOwn) {
  EXPECT_EQ(usage_error_text(kTool, "argument --size: too big"),
            kUsage + "tool: error: argument --size: too big\n");
}

}  // namespace
}  // namespace zpx::app
