// Where the banner's parts go, without painting.
#include "app/gui/hero_geometry.h"

#include <array>
#include <string>

#include <gtest/gtest.h>

namespace zpx::gui {
namespace {

// Checks the banner's layout functions by passing them a size and a scale and comparing the
// numbers they return, so no widget or painter is needed. Two tables drive hero_geometry through
// the scales 1, 1.25 and 1.5, first without a glyph and then with one 40 pixels wide. Plain tests
// then look at the spacing and colours of the slanted lines and at the helpers that place the
// second word, find the band's left edge and shrink text to fit. Expected values are literals, so
// a change in where a product is cut to whole pixels shows up as an off-by-one, as at 1.25, where
// 7 * 1.25 = 8.75 gives a line width of 8.
struct GeometryRow {
  const char* name;
  double s;
  int w, h;
  std::array<int, 22> xs;  // each line's top x
  int slant, width, stipple, solid;
  QPoint logo, subtitle, hint;
  QRect keycap;
  int radius;
  QPoint keycap_text;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the row
// type; without it a failure would dump the row's raw bytes.
void PrintTo(const GeometryRow& row, std::ostream* out) { *out << row.name; }

class HeroGeometryTest : public ::testing::TestWithParam<GeometryRow> {};

TEST_P(HeroGeometryTest, PlacesEveryPartAtItsScaledOrUnscaledValue) {
  const GeometryRow& row = GetParam();
  const HeroGeometry g = hero_geometry(row.w, row.h, row.s);
  for (std::size_t i = 0; i < 22; ++i) {
    SCOPED_TRACE(i);
    // The overshoot of 10 pixels above and below the banner stays 10 at each scale, while the
    // slant grows with it: 140, 175, 210.
    EXPECT_EQ(g.band[i].top, QPoint(row.xs[i], -10));
    EXPECT_EQ(g.band[i].bottom, QPoint(row.xs[i] - row.slant, row.h + 10));
    EXPECT_EQ(g.band[i].width, row.width);
  }
  // In the rows these two follow the width, not the scale: 860 * 0.62 = 533.2 gives 533 and 860 *
  // 0.48 = 412.8 gives 412.
  EXPECT_EQ(g.stipple_right, row.stipple);
  EXPECT_EQ(g.solid_right, row.solid);
  // The call above passes no glyph width, so there is no glyph position and the logotype keeps its
  // place at the left edge.
  EXPECT_FALSE(g.glyph_at.has_value());
  EXPECT_EQ(g.logo_at, row.logo);
  EXPECT_EQ(g.subtitle_at, row.subtitle);
  EXPECT_EQ(g.hint_at, row.hint);
  EXPECT_EQ(g.keycap.topLeft(), row.keycap.topLeft());
  // QRect built from two points includes both corners, so bottomRight() gives back the very point
  // written in the row.
  EXPECT_EQ(g.keycap.bottomRight(), row.keycap.bottomRight());
  EXPECT_EQ(g.keycap_radius, row.radius);
  EXPECT_EQ(g.keycap_text_centre, row.keycap_text);
}

INSTANTIATE_TEST_SUITE_P(
    Scales, HeroGeometryTest,
    ::testing::Values(GeometryRow{"scale_1_default_window",
                                  1.0,
                                  860,
                                  100,
                                  {540, 558, 576, 594, 612, 630, 648, 666, 684, 702, 720,
                                   738, 756, 774, 792, 810, 828, 846, 864, 882, 900, 918},
                                  140,
                                  7,
                                  533,
                                  412,
                                  {2, 14},
                                  {2, 52},
                                  {2, 72},
                                  QRect(QPoint(796, 6), QPoint(856, 28)),
                                  6,
                                  {826, 17}},
                      GeometryRow{"scale_1_25",
                                  1.25,
                                  1085,
                                  125,
                                  {685, 707, 730, 752,  775,  797,  820,  842,  865,  887,  910,
                                   932, 955, 977, 1000, 1022, 1045, 1067, 1090, 1112, 1135, 1157},
                                  175,
                                  8,
                                  672,
                                  520,
                                  {2, 17},
                                  {2, 65},
                                  {2, 90},
                                  QRect(QPoint(1005, 7), QPoint(1080, 35)),
                                  7,
                                  {1043, 21}},
                      GeometryRow{
                          "scale_1_5",
                          1.5,
                          1350,
                          150,
                          {870,  897,  924,  951,  978,  1005, 1032, 1059, 1086, 1113, 1140,
                           1167, 1194, 1221, 1248, 1275, 1302, 1329, 1356, 1383, 1410, 1437},
                          210,
                          10,
                          837,
                          648,
                          {3, 21},
                          {3, 78},
                          {3, 108},
                          QRect(QPoint(1254, 9), QPoint(1344, 42)),
                          9,
                          {1299, 25}}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain TEST may share the name with the parameterized fixture, because the latter's suite is
// registered with the prefix Scales/. The step is 18 * 1.25 = 22.5, so the lines start at 685, 707
// (from 707.5), 730 and so on; cutting the step itself would make each gap 22 and let the band
// drift short.
TEST(HeroGeometryTest, AtOneAndAQuarterEachLineIsCutByItselfSoGapsAre22Or23) {
  const HeroGeometry g = hero_geometry(1085, 125, 1.25);
  int gaps22 = 0;
  int gaps23 = 0;
  for (std::size_t i = 1; i < g.band.size(); ++i) {
    const int gap = g.band[i].top.x() - g.band[i - 1].top.x();
    // Stops at the first wrong gap, since the count below would book any value other than 22 as
    // 23.
    ASSERT_TRUE(gap == 22 || gap == 23) << "gap " << gap << " before line " << i;
    (gap == 22 ? gaps22 : gaps23)++;
  }
  EXPECT_GT(gaps22, 0);
  EXPECT_GT(gaps23, 0);
}

TEST(HeroGeometryTest, TheBandRunsFromAccentToAccent2) {
  for (double s : {1.0, 1.25, 1.5}) {
    const HeroGeometry g = hero_geometry(900, 100, s);
    EXPECT_EQ(g.band[0].colour, "#2dd4bf");
    EXPECT_EQ(g.band[10].colour, "#32c9da");
    EXPECT_EQ(g.band[21].colour, "#38bdf8");
  }
}

struct GlyphRow {
  const char* name;
  double s;
  QPoint glyph;
  QPoint logo;
  QPoint subtitle;
};

void PrintTo(const GlyphRow& row, std::ostream* out) { *out << row.name; }

class HeroGlyphTest : public ::testing::TestWithParam<GlyphRow> {};

// The glyph's 40 pixels are taken as they are and only the margin and the space after it scale: 2
// + 40 + 10 = 52, then 2 + 40 + 12 = 54 (12.5 cut), then 3 + 40 + 15 = 58.
TEST_P(HeroGlyphTest, MovesTheLogotypePastTheGlyphButNotTheLinesBelow) {
  const GlyphRow& row = GetParam();
  const HeroGeometry g = hero_geometry(900, 100, row.s, 40);
  ASSERT_TRUE(g.glyph_at.has_value());
  EXPECT_EQ(*g.glyph_at, row.glyph);
  EXPECT_EQ(g.logo_at, row.logo);
  EXPECT_EQ(g.subtitle_at, row.subtitle);
}

INSTANTIATE_TEST_SUITE_P(Scales, HeroGlyphTest,
                         ::testing::Values(GlyphRow{"scale_1", 1.0, {2, 12}, {52, 14}, {2, 52}},
                                           GlyphRow{"scale_1_25", 1.25, {2, 15}, {54, 17}, {2, 65}},
                                           GlyphRow{"scale_1_5", 1.5, {3, 18}, {58, 21}, {3, 78}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A measured box wins unchanged. Without one, 95 scaled pixels are added to the start: 2 + 95 =
// 97, 2 + 118 = 120 (118.75 cut) and 3 + 142 = 145 (142.5 cut).
TEST(HeroGeometryTest, TheSecondWordStartsAtTheFirstWordsBoxOrTheScaledFallback) {
  EXPECT_EQ(second_word_x(2, 131, 1.0), 131);
  EXPECT_EQ(second_word_x(2, std::nullopt, 1.0), 97);
  EXPECT_EQ(second_word_x(2, std::nullopt, 1.25), 120);
  EXPECT_EQ(second_word_x(3, std::nullopt, 1.5), 145);
}

TEST(HeroBandLeftTest, IsTheSolidCoverOrTheFirstLinesLeftEdgeOnThatRow) {
  const HeroGeometry g = hero_geometry(860, 100, 1.0);
  // The first line runs from (540, -10) to (400, 110), 7 pixels wide.
  EXPECT_EQ(band_left(g, -10), 536);
  // Halfway down, the line's centre is at 470; half its width to the left is 466.5, cut to 466. At
  // row 110 the same sum gives 396, so the cover's 412 wins.
  EXPECT_EQ(band_left(g, 50), 466);
  EXPECT_EQ(band_left(g, 91), 418);
  EXPECT_EQ(band_left(g, 110), 412) << "never left of the solid cover";
}

struct FitRow {
  const char* name;
  int limit;
  double size;
};

void PrintTo(const FitRow& row, std::ostream* out) { *out << row.name; }

class FittedSizeTest : public ::testing::TestWithParam<FitRow> {};

TEST_P(FittedSizeTest, StepsDownInHalfPointsUntilTheTextEndsBeforeTheLimit) {
  // 46 pixels per point from x = 2: 10 pt end at 462, 9 pt at 416, 8.5 pt at 393.
  const auto width_at = [](double pt) { return static_cast<int>(46 * pt); };
  // The end must lie strictly before the limit: 10 pt ends at 462, so limit 462 already forces
  // 9.5. At limit 100 even 7 pt ends at 324, yet the least size is returned. Half points are exact
  // in binary, so comparing doubles with == holds.
  EXPECT_EQ(fitted_size(10, 7, 2, GetParam().limit, width_at), GetParam().size);
}

INSTANTIATE_TEST_SUITE_P(Limits, FittedSizeTest,
                         ::testing::Values(FitRow{"fits", 500, 10}, FitRow{"just_past", 462, 9.5},
                                           FitRow{"two_steps", 417, 9},
                                           FitRow{"never_below_the_least", 100, 7}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zpx::gui
