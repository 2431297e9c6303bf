#include "compiler/traits.h"

#include <gtest/gtest.h>

#include "base/json_reader.h"

namespace zpx::compiler {
namespace {

struct HasTraitsCase {
  const char* name;
  const char* entry;  // JSON
  Profile profile;
  bool met;
};

void PrintTo(const HasTraitsCase& c, std::ostream* out) { *out << c.name; }

class HasTraitsTest : public ::testing::TestWithParam<HasTraitsCase> {};

TEST_P(HasTraitsTest, EveryListedTraitMustBeInTheProfile) {
  const HasTraitsCase& c = GetParam();
  EXPECT_EQ(has_traits(parse_json_or_throw(c.entry, "test"), c.profile), c.met);
}

const Profile kNone{"web"};
const Profile kMonetized{"web", true};
const Profile kAccountsBackend{"web", false, true, true};
const Profile kAll{"web", true, true, true, true};

// What check_traits refuses never counts as met, so unchecked data loses its rule rather than
// spreading it to every profile.
INSTANTIATE_TEST_SUITE_P(
    Entries, HasTraitsTest,
    ::testing::Values(
        HasTraitsCase{"absent", R"({"id": "r"})", kNone, true},
        HasTraitsCase{"empty_list", R"({"traits": []})", kNone, true},
        HasTraitsCase{"one_had", R"({"traits": ["monetized"]})", kMonetized, true},
        HasTraitsCase{"one_missing", R"({"traits": ["monetized"]})", kAccountsBackend, false},
        HasTraitsCase{"two_had", R"({"traits": ["backend", "accounts"]})", kAccountsBackend, true},
        HasTraitsCase{"two_one_missing", R"({"traits": ["backend", "multiplayer"]})",
                      kAccountsBackend, false},
        HasTraitsCase{"each_trait_of_all", R"({"traits": ["monetized", "accounts", "backend",
                      "multiplayer"]})",
                      kAll, true},
        HasTraitsCase{"named_twice", R"({"traits": ["monetized", "monetized"]})", kMonetized, true},
        HasTraitsCase{"unknown_name", R"({"traits": ["paid"]})", kAll, false},
        HasTraitsCase{"capitals", R"({"traits": ["Monetized"]})", kAll, false},
        HasTraitsCase{"text_not_list", R"({"traits": "monetized"})", kAll, false},
        HasTraitsCase{"null", R"({"traits": null})", kAll, false},
        HasTraitsCase{"number_element", R"({"traits": [1]})", kAll, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zpx::compiler
