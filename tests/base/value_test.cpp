#include "base/value.h"

#include <gtest/gtest.h>

#include <limits>

namespace zpx {
namespace {

struct SetCase {
  const char* name;
  json value;
  bool set;
};

void PrintTo(const SetCase& c, std::ostream* out) { *out << c.name; }

class IsSetTest : public ::testing::TestWithParam<SetCase> {};

TEST_P(IsSetTest, FollowsTheSetRule) { EXPECT_EQ(is_set(GetParam().value), GetParam().set); }

INSTANTIATE_TEST_SUITE_P(
    Values, IsSetTest,
    ::testing::Values(
        SetCase{"null", json(nullptr), false}, SetCase{"false", json(false), false},
        SetCase{"true", json(true), true}, SetCase{"zero", json(0), false},
        SetCase{"unsigned_zero", json(0u), false}, SetCase{"float_zero", json(0.0), false},
        SetCase{"negative_zero", json(-0.0), false},
        SetCase{"nan", json(std::numeric_limits<double>::quiet_NaN()), true},
        SetCase{"minus_one", json(-1), true}, SetCase{"small_float", json(0.001), true},
        SetCase{"empty_text", json(""), false}, SetCase{"text_false", json("false"), true},
        SetCase{"text_zero", json("0"), true}, SetCase{"space", json(" "), true},
        SetCase{"empty_list", json::array(), false},
        SetCase{"list_of_null", json::array({nullptr}), true},
        SetCase{"empty_mapping", json::object(), false},
        SetCase{"mapping", json{{"a", nullptr}}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MemberTest, TellsAbsentFromNull) {
  const json object = {{"present_null", nullptr}, {"text", "x"}, {"number", 7}};
  EXPECT_EQ(member(object, "absent"), nullptr);
  ASSERT_NE(member(object, "present_null"), nullptr);
  EXPECT_TRUE(member(object, "present_null")->is_null());
  EXPECT_EQ(member(json::array({1}), "text"), nullptr);
  EXPECT_FALSE(member_set(object, "present_null"));
  EXPECT_TRUE(member_set(object, "text"));
  EXPECT_EQ(member_text(object, "absent", "fallback"), "fallback");
  EXPECT_EQ(member_text(object, "present_null", "fallback"), "");
  EXPECT_EQ(member_text(object, "number"), "7");
  EXPECT_EQ(member_text(object, "text"), "x");
}

}  // namespace
}  // namespace zpx
