#include "app/gui/colour.h"

#include <array>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "app/gui/palette.h"

namespace zpx::gui {
namespace {

struct PaletteRow {
  const char* name;
  Colour Palette::*member;
  const char* colour;
};

void PrintTo(const PaletteRow& row, std::ostream* out) { *out << row.name; }

class PaletteTest : public ::testing::TestWithParam<PaletteRow> {};

TEST_P(PaletteTest, HoldsTheColourOfItsKey) { EXPECT_EQ(RC.*GetParam().member, GetParam().colour); }

const PaletteRow kPalette[] = {
    {"canvas", &Palette::canvas, "#07080a"},
    {"surface", &Palette::surface, "#0d0d0d"},
    {"elevated", &Palette::elevated, "#101111"},
    {"card", &Palette::card, "#161618"},
    {"hairline", &Palette::hairline, "#242728"},
    {"hairline2", &Palette::hairline2, "#33373a"},
    {"ink", &Palette::ink, "#f4f4f6"},
    {"body", &Palette::body, "#cdcdcd"},
    {"mute", &Palette::mute, "#9c9c9d"},
    {"ash", &Palette::ash, "#6a6b6c"},
    {"onwhite", &Palette::onwhite, "#06201d"},
    {"accent", &Palette::accent, "#2dd4bf"},
    {"accent2", &Palette::accent2, "#38bdf8"},
    {"accent_soft", &Palette::accent_soft, "#0e2422"},
    {"ok", &Palette::ok, "#59d499"},
    {"eco", &Palette::eco, "#38bdf8"},
    {"gap", &Palette::gap, "#ffc533"},
};

INSTANTIATE_TEST_SUITE_P(Keys, PaletteTest, ::testing::ValuesIn(kPalette),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PaletteTest, HasSeventeenColoursAndTheHoverFillIsNoneOfThem) {
  static_assert(sizeof(Palette) == 17 * sizeof(Colour));
  std::set<std::string> colours;
  for (const PaletteRow& row : kPalette) colours.insert(std::string(RC.*row.member));
  EXPECT_EQ(colours.count(std::string(PRIMARY_HOVER)), 0u);
  EXPECT_EQ(PRIMARY_HOVER, "#5eead4");
  EXPECT_EQ(FONT, "Segoe UI");
}

struct HxRow {
  const char* name;
  const char* colour;
  std::array<int, 3> rgb;
};

void PrintTo(const HxRow& row, std::ostream* out) { *out << row.name; }

class HxTest : public ::testing::TestWithParam<HxRow> {};

TEST_P(HxTest, SplitsTheDigitPairs) { EXPECT_EQ(_hx(GetParam().colour), GetParam().rgb); }

INSTANTIATE_TEST_SUITE_P(Colours, HxTest,
                         ::testing::Values(HxRow{"canvas", "#07080a", {7, 8, 10}},
                                           HxRow{"gap", "#ffc533", {255, 197, 51}},
                                           HxRow{"accent", "#2dd4bf", {45, 212, 191}},
                                           HxRow{"black", "#000000", {0, 0, 0}},
                                           HxRow{"upper_case_digits", "#ABCDEF", {171, 205, 239}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LerpRow {
  const char* name;
  const char* c1;
  const char* c2;
  double t;
  const char* blend;
};

void PrintTo(const LerpRow& row, std::ostream* out) { *out << row.name; }

class LerpTest : public ::testing::TestWithParam<LerpRow> {};

TEST_P(LerpTest, BlendsEachChannelRoundingHalvesToEven) {
  EXPECT_EQ(_lerp(GetParam().c1, GetParam().c2, GetParam().t), GetParam().blend);
}

INSTANTIATE_TEST_SUITE_P(
    Blends, LerpTest,
    ::testing::Values(
        LerpRow{"half_of_one_goes_down_to_zero", "#000000", "#010101", 0.5, "#000000"},
        LerpRow{"one_and_a_half_goes_up_to_two", "#000000", "#030303", 0.5, "#020202"},
        LerpRow{"two_and_a_half_goes_down_to_two", "#000000", "#050505", 0.5, "#020202"},
        LerpRow{"three_and_a_half_goes_up_to_four", "#000000", "#070707", 0.5, "#040404"},
        LerpRow{"band_start_is_accent", "#2dd4bf", "#38bdf8", 0.0, "#2dd4bf"},
        LerpRow{"band_eleventh_line", "#2dd4bf", "#38bdf8", 10.0 / 21.0, "#32c9da"},
        LerpRow{"band_end_is_accent2", "#2dd4bf", "#38bdf8", 1.0, "#38bdf8"},
        LerpRow{"channels_each_their_own_way", "#ff0000", "#00ff00", 0.5, "#808000"},
        LerpRow{"falling_channel_rounds_to_nearest", "#ffffff", "#000000", 0.25, "#bfbfbf"},
        LerpRow{"digits_in_lower_case_with_zero", "#000000", "#141618", 0.5, "#0a0b0c"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zpx::gui
