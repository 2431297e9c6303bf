// The focus areas of an answer and the gaps of its coverage, as the run and the window read them.
#include "compiler/coverage_facts.h"

#include <gtest/gtest.h>

#include <string>

namespace zpx::compiler {
namespace {

std::string name_of(const auto& info) { return info.param.name; }

struct GapRow {
  std::string name;
  std::string coverage;
  std::size_t gaps;
};

void PrintTo(const GapRow& row, std::ostream* out) { *out << row.name; }

class GapCountTest : public ::testing::TestWithParam<GapRow> {};

TEST_P(GapCountTest, CountsTheItemsWhoseVerdictIsTheTextGap) {
  EXPECT_EQ(gap_count(json::parse(GetParam().coverage)), GetParam().gaps);
}

INSTANTIATE_TEST_SUITE_P(
    Coverage, GapCountTest,
    ::testing::Values(
        GapRow{"empty_list", "[]", 0},
        GapRow{
            "every_verdict",
            R"([{"verdict":"role"},{"verdict":"gap"},{"verdict":"ecosystem"},{"verdict":"gap"}])",
            2},
        GapRow{"only_the_exact_text",
               R"([{"verdict":"Gap"},{"verdict":" gap"},{"verdict":["gap"]},{"verdict":null}])", 0},
        GapRow{"items_that_are_no_mapping", R"(["gap",{"verdict":"gap"},null,[{"verdict":"gap"}]])",
               1},
        GapRow{"an_item_without_a_verdict", R"([{"focus":"gap"},{"verdict":"gap"}])", 1},
        GapRow{"a_mapping_is_no_list", R"({"verdict":"gap"})", 0},
        GapRow{"null_is_no_list", "null", 0}),
    [](const auto& info) { return name_of(info); });

struct EmphasisRow {
  std::string name;
  std::string answer;
  std::string emphasis;
};

void PrintTo(const EmphasisRow& row, std::ostream* out) { *out << row.name; }

class EmphasisTest : public ::testing::TestWithParam<EmphasisRow> {};

TEST_P(EmphasisTest, IsTheSetMemberElseAnEmptyList) {
  EXPECT_EQ(emphasis_of(json::parse(GetParam().answer)), json::parse(GetParam().emphasis));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, EmphasisTest,
    ::testing::Values(
        EmphasisRow{"a_list", R"({"platform":"web","emphasis":["payments","ui"]})",
                    R"(["payments","ui"])"},
        EmphasisRow{"a_single_text_stays_itself", R"({"emphasis":"payments"})", R"("payments")"},
        EmphasisRow{"a_mapping_stays_itself", R"({"emphasis":{"a":1}})", R"({"a":1})"},
        EmphasisRow{"absent", R"({"platform":"web"})", "[]"},
        EmphasisRow{"null", R"({"emphasis":null})", "[]"},
        EmphasisRow{"empty_text", R"({"emphasis":""})", "[]"},
        EmphasisRow{"false", R"({"emphasis":false})", "[]"},
        EmphasisRow{"the_answer_is_no_mapping", R"(["emphasis"])", "[]"}),
    [](const auto& info) { return name_of(info); });

}  // namespace
}  // namespace zpx::compiler
