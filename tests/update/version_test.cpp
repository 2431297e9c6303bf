#include "update/version.h"

#include <gtest/gtest.h>

namespace zpx::update {
namespace {

struct VersionRow {
  const char* name;
  json value;
  const char* expected;
  bool newer;  // than the program version 0.8.3
};

void PrintTo(const VersionRow& row, std::ostream* out) { *out << row.name; }

class VerTupleTest : public ::testing::TestWithParam<VersionRow> {};

TEST_P(VerTupleTest, GivesTheValueAndTheVerdict) {
  const VersionRow& row = GetParam();
  EXPECT_EQ(to_string(_ver_tuple(row.value)), row.expected);
  EXPECT_EQ(is_newer(row.value), row.newer);
}

INSTANTIATE_TEST_SUITE_P(
    Values, VerTupleTest,
    ::testing::Values(
        // The table every build must agree with.
        VersionRow{"equal", "0.8.3", "(0, 8, 3)", false},
        VersionRow{"patch_ten", "0.8.10", "(0, 8, 10)", true},
        VersionRow{"minor_up", "0.9", "(0, 9)", true},
        VersionRow{"shorter_prefix", "0.8", "(0, 8)", false},
        VersionRow{"longer_with_zero", "0.8.3.0", "(0, 8, 3, 0)", true},
        VersionRow{"suffix_beta", "1.0-beta", "(0)", false},
        VersionRow{"blanks_around", "  0.9\t\n", "(0, 9)", true},
        VersionRow{"null", json(nullptr), "(0)", false},
        VersionRow{"true", json(true), "(0)", false},
        VersionRow{"false", json(false), "(0)", false},
        VersionRow{"list", json::array({"0.9"}), "(0)", false},
        VersionRow{"object", json{{"version", "0.9"}}, "(0)", false},
        // Numbers by their decimal form.
        VersionRow{"number_float", json(0.9), "(0, 9)", true},
        VersionRow{"number_float_integral", json(1.0), "(1, 0)", true},
        VersionRow{"number_float_older", json(0.8), "(0, 8)", false},
        VersionRow{"number_integer", json(1), "(1)", true},
        VersionRow{"number_negative", json(-1), "(-1)", false},
        VersionRow{"number_unsigned_max", json(18446744073709551615u), "(18446744073709551615)",
                   true},
        VersionRow{"number_float_sixteen_digits", json(1e15), "(1000000000000000, 0)", true},
        VersionRow{"number_float_exponent_form", json(1e16), "(0)", false},
        VersionRow{"number_float_small", json(0.0001), "(0, 1)", false},
        VersionRow{"number_float_negative", json(-0.5), "(0, 5)", false},
        VersionRow{"number_float_shortest_form", json(0.1 + 0.2), "(0, 30000000000000004)", true},
        VersionRow{"number_float_tiny_exponent_form", json(0.00001), "(0)", false},
        // Parts: signs, blanks, zeros and sizes.
        VersionRow{"unicode_blanks_around", "\u3000\u00a00.9\u2003", "(0, 9)", true},
        VersionRow{"blanks_around_parts", "0 . 9 ", "(0, 9)", true},
        VersionRow{"plus_sign", "0.+9", "(0, 9)", true},
        VersionRow{"minus_sign", "0.8.-3", "(0, 8, -3)", false},
        VersionRow{"minus_zero_is_zero", "0.8.3.-0", "(0, 8, 3, 0)", true},
        VersionRow{"leading_zeros", "00.08.010", "(0, 8, 10)", true},
        VersionRow{"larger_than_64_bits", "0.8.123456789012345678901234567890",
                   "(0, 8, 123456789012345678901234567890)", true},
        // Any bad part gives (0).
        VersionRow{"empty_text", "", "(0)", false}, VersionRow{"blank_text", " \t ", "(0)", false},
        VersionRow{"empty_middle_part", "0..9", "(0)", false},
        VersionRow{"trailing_dot", "0.9.", "(0)", false},
        VersionRow{"leading_dot", ".9", "(0)", false},
        VersionRow{"letter_prefix", "v0.9", "(0)", false},
        VersionRow{"letter_suffix_in_later_part", "0.9a", "(0)", false},
        VersionRow{"suffix_after_good_parts", "9.9.9-rc1", "(0)", false},
        VersionRow{"blank_between_sign_and_digits", "0.+ 9", "(0)", false},
        VersionRow{"two_signs", "0.--9", "(0)", false},
        VersionRow{"sign_alone", "0.-", "(0)", false},
        VersionRow{"digit_group_mark", "0.1_0", "(0)", false},
        VersionRow{"fullwidth_digit", "0.\xEF\xBC\x99", "(0)", false},
        VersionRow{"exponent_text", "1e3", "(0)", false}),
    [](const auto& info) { return std::string(info.param.name); });

struct OrderRow {
  const char* name;
  const char* lower;
  const char* higher;
};

void PrintTo(const OrderRow& row, std::ostream* out) { *out << row.name; }

class VersionOrderTest : public ::testing::TestWithParam<OrderRow> {};

TEST_P(VersionOrderTest, OrdersBothWays) {
  const VersionValue lower = _ver_tuple(GetParam().lower);
  const VersionValue higher = _ver_tuple(GetParam().higher);
  EXPECT_TRUE(lower < higher) << to_string(lower) << " < " << to_string(higher);
  EXPECT_TRUE(higher > lower);
  EXPECT_FALSE(lower == higher);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, VersionOrderTest,
    ::testing::Values(
        OrderRow{"first_difference_decides", "0.9.9", "1.0.0"},
        OrderRow{"numbers_not_letters", "0.9", "0.10"},
        OrderRow{"shorter_prefix_is_smaller", "0.8.3", "0.8.3.0"},
        OrderRow{"longer_loses_to_larger_part", "0.8.9.9", "0.9"},
        OrderRow{"negative_below_zero", "0.-1", "0.0"},
        OrderRow{"more_negative_is_smaller", "0.-10", "0.-9"},
        OrderRow{"more_digits_is_larger", "99999999999999999999", "100000000000000000000"},
        OrderRow{"same_length_by_digits", "123456789012345678901", "123456789012345678911"},
        OrderRow{"bad_version_is_zero", "1.0-beta", "0.0.1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VersionOrderTest, EqualValuesAreEqual) {
  EXPECT_EQ(_ver_tuple("0.8.3"), _ver_tuple(" 00.+8.03 "));
  EXPECT_EQ(_ver_tuple("-0"), _ver_tuple("0"));
  EXPECT_EQ(_ver_tuple("1.0-beta"), _ver_tuple(nullptr));
  EXPECT_FALSE(is_newer(VERSION));
}

}  // namespace
}  // namespace zpx::update
