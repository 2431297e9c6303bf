// The comparison options among the others: every abbreviation keeps the meaning it had before
// them, and a headless comparison needs the folder to compare with.
#include <gtest/gtest.h>

#include "app/options.h"

namespace zpx::app {
namespace {

using Kind = ParseOutcome::Kind;

struct PrefixRow {
  std::string name;
  std::vector<std::string> args;
  Options expected;
};

void PrintTo(const PrefixRow& row, std::ostream* out) { *out << row.name; }

class PrefixTest : public ::testing::TestWithParam<PrefixRow> {};

TEST_P(PrefixTest, MeansTheOptionItMeant) {
  const ParseOutcome outcome = parse_options(GetParam().args, "ko");
  ASSERT_EQ(outcome.kind, Kind::run) << outcome.text;
  EXPECT_TRUE(outcome.options == GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Abbreviations, PrefixTest,
    ::testing::Values(
        PrefixRow{"CIsStillCheckUpdate", {"--c"}, {.lang = "ko", .check_update = true}},
        PrefixRow{"CheckIsStillCheckUpdate", {"--check"}, {.lang = "ko", .check_update = true}},
        PrefixRow{"DIsStillDescribe", {"--d", "a shop"}, {.describe = "a shop", .lang = "ko"}},
        PrefixRow{"TIsStillTarget", {"--t=out"}, {.lang = "ko", .target = "out"}},
        PrefixRow{"HeaIsStillHeadless", {"--hea"}, {.headless = true, .lang = "ko"}},
        PrefixRow{"PIsStillPlatform", {"--p", "web"}, {.platform = "web", .lang = "ko"}},
        PrefixRow{"AIsStillAccounts", {"--a"}, {.accounts = true, .lang = "ko"}},
        PrefixRow{"BIsStillBackend", {"--b"}, {.backend = true, .lang = "ko"}},
        PrefixRow{"LIsStillLang", {"--l", "en"}, {.lang = "en"}},
        PrefixRow{"NaIsStillName", {"--na", "X"}, {.name = "X", .lang = "ko"}},
        PrefixRow{"NoIsStillNoCoverage", {"--no"}, {.no_coverage = true, .lang = "ko"}},
        PrefixRow{"SIsShowDiff",
                  {"--headless", "--s", "--target", "t"},
                  {.headless = true, .lang = "ko", .target = "t", .show_diff = true}},
        PrefixRow{"VIsVerify",
                  {"--headless", "--v", "--target", "t"},
                  {.headless = true, .lang = "ko", .target = "t", .verify = true}},
        PrefixRow{
            "BothTogether",
            {"--headless", "--show-diff", "--verify", "--target=t"},
            {.headless = true, .lang = "ko", .target = "t", .show_diff = true, .verify = true}},
        // The window and the version report take no options, so nothing is missing there.
        PrefixRow{"WithoutHeadlessNoTargetIsNeeded", {"--verify"}, {.lang = "ko", .verify = true}},
        PrefixRow{"TheVersionReportNeedsNoTarget",
                  {"--headless", "--show-diff", "--check-update"},
                  {.headless = true, .lang = "ko", .check_update = true, .show_diff = true}}),
    [](const auto& info) { return info.param.name; });

struct MissingTargetRow {
  std::string name;
  std::vector<std::string> args;
  std::string message;
};

void PrintTo(const MissingTargetRow& row, std::ostream* out) { *out << row.name; }

class MissingTargetTest : public ::testing::TestWithParam<MissingTargetRow> {};

TEST_P(MissingTargetTest, IsAUsageError) {
  const ParseOutcome outcome = parse_options(GetParam().args, "ko");
  EXPECT_EQ(outcome.kind, Kind::usage_error);
  EXPECT_TRUE(outcome.text.starts_with("usage: zpx-env ")) << outcome.text;
  EXPECT_TRUE(outcome.text.ends_with("\nzpx-env: error: " + GetParam().message + "\n"))
      << outcome.text;
}

INSTANTIATE_TEST_SUITE_P(
    Comparisons, MissingTargetTest,
    ::testing::Values(
        MissingTargetRow{"ShowDiffWithoutTarget",
                         {"--headless", "--show-diff"},
                         "argument --show-diff: needs --target, the folder to compare with"},
        MissingTargetRow{"VerifyWithAnEmptyTarget",
                         {"--headless", "--verify", "--target", ""},
                         "argument --verify: needs --target, the folder to compare with"},
        MissingTargetRow{"BothNameTheDiffFirst",
                         {"--verify", "--headless", "--show-diff"},
                         "argument --show-diff: needs --target, the folder to compare with"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace zpx::app
