#include "app/gui/hero_banner.h"

#include <array>
#include <cmath>
#include <string>

#include <gtest/gtest.h>
#include <QFontMetrics>
#include <QPainter>

#include "app/gui/colour.h"
#include "app/gui/font.h"
#include "app/gui/palette.h"
#include "tests/app/gui/gui_test_support.h"

namespace zpx::gui {
namespace {

using testing::colour_at;
using testing::grab;
using testing::has_colour;
using testing::pixel_is;
using testing::show_window;
using testing::surface;

struct TextRow {
  const char* name;
  const char* lang;
  bool english;
};

void PrintTo(const TextRow& row, std::ostream* out) { *out << row.name; }

class HeroTextsTest : public ::testing::TestWithParam<TextRow> {};

TEST_P(HeroTextsTest, AreEnglishOnlyForExactlyEn) {
  const HeroTexts t = hero_texts(GetParam().lang);
  if (GetParam().english) {
    EXPECT_EQ(t.subtitle, QStringLiteral("Describe your project, get the whole dev environment"));
    EXPECT_EQ(t.hint, QStringLiteral("One line → AI compiles roles, rules and the env "
                                     "(CLAUDE.md) into your folder"));
  } else {
    EXPECT_EQ(t.subtitle, QStringLiteral("프로젝트를 설명하면 개발환경이 통째로"));
    EXPECT_EQ(t.hint,
              QStringLiteral("한 줄 적으면 → AI가 직종·규칙·환경(CLAUDE.md)을 폴더에 세팅"));
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, HeroTextsTest,
                         ::testing::Values(TextRow{"en", "en", true}, TextRow{"ko", "ko", false},
                                           TextRow{"empty", "", false},
                                           TextRow{"upper_case_en", "EN", false},
                                           TextRow{"en_with_region", "en_US", false},
                                           TextRow{"other", "fr", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Pixels of the rendered banner.

QImage render(int w, int h, double s, std::string_view lang = "ko", const QImage* glyph = nullptr) {
  QImage img = surface(w, h, 96 * s);
  QPainter p(&img);
  _draw_hero(p, w, h, QStringLiteral("0.8.3"), glyph, lang, s);
  return img;
}

// The x of a band line's centre on row `y`.
int centre_on_row(const BandLine& line, int y) {
  const double f = static_cast<double>(y - line.top.y()) / (line.bottom.y() - line.top.y());
  return static_cast<int>(std::lround(line.top.x() + (line.bottom.x() - line.top.x()) * f));
}

bool painted_by_stipple(int x, int y) { return (x + y) % 2 == 1; }

struct PixelRow {
  const char* name;
  double s;
  int w, h;
};

void PrintTo(const PixelRow& row, std::ostream* out) { *out << row.name; }

class HeroPixelsTest : public ::testing::TestWithParam<PixelRow> {
 protected:
  const PixelRow& row() const { return GetParam(); }
  HeroGeometry geometry() const { return hero_geometry(row().w, row().h, row().s); }
  QImage image() const { return render(row().w, row().h, row().s); }
  // The first row below all text.
  int text_bottom() const {
    const QImage probe = surface(1, 1, 96 * row().s);
    return geometry().hint_at.y() + QFontMetrics(ui_font(10), &probe).height();
  }
};

TEST_P(HeroPixelsTest, TheLastLineShowsInFullInAccent2) {
  const HeroGeometry g = geometry();
  const QImage img = image();
  const BandLine& last = g.band[21];
  const int y = row().h / 2;
  const int x = centre_on_row(last, y);
  for (int dx = -2; dx <= 2; ++dx) EXPECT_TRUE(pixel_is(img, x + dx, y, "#38bdf8"));
  EXPECT_TRUE(pixel_is(img, x + last.width + 2, y, RC.canvas));
}

TEST_P(HeroPixelsTest, TheFirstLineShowsHalfDimmedThroughTheStipple) {
  const HeroGeometry g = geometry();
  const QImage img = image();
  const int y = row().h / 2;
  const int x = centre_on_row(g.band[0], y);
  ASSERT_GE(x, g.solid_right);
  ASSERT_LT(x, g.stipple_right);
  for (int dx = -2; dx <= 2; ++dx) {
    EXPECT_TRUE(pixel_is(img, x + dx, y, painted_by_stipple(x + dx, y) ? RC.canvas : "#2dd4bf"));
  }
}

TEST_P(HeroPixelsTest, TheCoversEndAt48And62PercentOfTheWidth) {
  const HeroGeometry g = geometry();
  const QImage img = image();
  std::array<bool, 2> band_seen{};  // under the stipple, right of it
  for (int y = text_bottom(); y < row().h; ++y) {
    for (int x = 0; x < row().w; ++x) {
      const std::string c = colour_at(img, x, y);
      if (x < g.solid_right || (x < g.stipple_right && painted_by_stipple(x, y))) {
        ASSERT_EQ(c, RC.canvas) << "at (" << x << ", " << y << ")";
      } else if (c != RC.canvas) {
        band_seen[x < g.stipple_right ? 0 : 1] = true;
      }
    }
  }
  EXPECT_TRUE(band_seen[0]);
  EXPECT_TRUE(band_seen[1]);
  // Where a line crosses the stipple's right edge, the checkerboard stops exactly there.
  for (const BandLine& line : g.band) {
    const int y = static_cast<int>(
        std::lround((line.top.x() - g.stipple_right) * double(line.bottom.y() - line.top.y()) /
                        (line.top.x() - line.bottom.x()) +
                    line.top.y()));
    if (y < 1 || y >= g.logo_at.y()) continue;
    const int e = g.stipple_right;
    EXPECT_TRUE(pixel_is(img, e, y, line.colour));
    EXPECT_TRUE(pixel_is(img, e + 1, y, line.colour));
    for (int x : {e - 2, e - 1}) {
      EXPECT_TRUE(pixel_is(img, x, y, painted_by_stipple(x, y) ? RC.canvas : Colour(line.colour)));
    }
    return;
  }
  ADD_FAILURE() << "no line crosses the stipple's edge above the logotype";
}

TEST_P(HeroPixelsTest, TheKeycapIsAnElevatedBoxInHairlineWithTheVersionCentred) {
  const HeroGeometry g = geometry();
  const QImage img = image();
  const QRect k = g.keycap;
  const QPoint c = g.keycap_text_centre;
  EXPECT_TRUE(pixel_is(img, c.x(), k.top(), RC.hairline));
  EXPECT_TRUE(pixel_is(img, c.x(), k.bottom(), RC.hairline));
  EXPECT_TRUE(pixel_is(img, k.left(), c.y(), RC.hairline));
  EXPECT_TRUE(pixel_is(img, k.right(), c.y(), RC.hairline));
  EXPECT_TRUE(pixel_is(img, k.left() + 3, c.y(), RC.elevated));
  // The text's ink, found by its colour, centres on the keycap text centre.
  QRect ink;
  // Inside the straight part of the box, clear of the rounded corners.
  for (int y = k.top() + 2; y < k.bottom() - 1; ++y) {
    for (int x = k.left() + g.keycap_radius; x <= k.right() - g.keycap_radius; ++x) {
      const std::string p = colour_at(img, x, y);
      if (p != RC.elevated && p != RC.hairline) ink |= QRect(x, y, 1, 1);
    }
  }
  EXPECT_TRUE(has_colour(img, ink, RC.body));
  EXPECT_NEAR(ink.center().x(), c.x(), 2);
  EXPECT_NEAR(ink.center().y(), c.y(), 3);
}

TEST_P(HeroPixelsTest, TheLogotypeReadsAsOneWordInInkThenAccent) {
  const HeroGeometry g = geometry();
  const QImage img = image();
  const QImage probe = surface(1, 1, 96 * row().s);
  const QFontMetrics fm(ui_font(23, true), &probe);
  const int split = g.logo_at.x() + fm.horizontalAdvance(QStringLiteral("Ostrel"));
  const QRect first(g.logo_at.x(), g.logo_at.y(), split - g.logo_at.x(), fm.height());
  const QRect second(split, g.logo_at.y(), fm.horizontalAdvance(QStringLiteral("Tolbrin")),
                     fm.height());
  EXPECT_TRUE(has_colour(img, first, RC.ink));
  EXPECT_FALSE(has_colour(img, first, RC.accent));
  EXPECT_TRUE(has_colour(img, second, RC.accent));
  EXPECT_FALSE(has_colour(img, second, RC.ink));
  const QFontMetrics small(ui_font(10), &probe);
  EXPECT_TRUE(has_colour(img, QRect(g.subtitle_at, QSize(300, g.hint_at.y() - g.subtitle_at.y())),
                         RC.body));
  EXPECT_TRUE(has_colour(img, QRect(g.hint_at, QSize(300, small.height())), RC.mute));
}

TEST_P(HeroPixelsTest, DrawingAgainLeavesOneBanner) {
  const QImage once = image();
  QImage again = surface(row().w, row().h, 96 * row().s);
  {
    QPainter p(&again);
    _draw_hero(p, row().w, row().h, QStringLiteral("9.9.9"), nullptr, "en", row().s);
    _draw_hero(p, row().w, row().h, QStringLiteral("0.8.3"), nullptr, "ko", row().s);
  }
  EXPECT_EQ(again, once);
}

INSTANTIATE_TEST_SUITE_P(Scales, HeroPixelsTest,
                         ::testing::Values(PixelRow{"scale_1", 1.0, 860, 100},
                                           PixelRow{"scale_1_5", 1.5, 1350, 150}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HeroDrawTest, TheSolidCoverCutsTheFirstLineAt48Percent) {
  const HeroGeometry g = hero_geometry(860, 100, 1.0);
  const QImage img = render(860, 100, 1.0);
  // On the last row the first line is centred on x = 412.8, just right of the cover's edge.
  const int y = 99;
  ASSERT_EQ(centre_on_row(g.band[0], y), 413);
  for (int x = 408; x < 412; ++x) EXPECT_TRUE(pixel_is(img, x, y, RC.canvas));
  for (int x = 412; x <= 416; ++x) {
    EXPECT_TRUE(pixel_is(img, x, y, painted_by_stipple(x, y) ? RC.canvas : "#2dd4bf"));
  }
}

TEST(HeroDrawTest, TheGlyphIsDrawnAtItsOwnSizeAndTheLogotypeAfterIt) {
  QImage glyph(40, 40, QImage::Format_RGB32);
  glyph.fill(qcolor(RC.gap));
  const QImage img = render(860, 100, 1.0, "ko", &glyph);
  EXPECT_TRUE(pixel_is(img, 2, 12, RC.gap));
  EXPECT_TRUE(pixel_is(img, 41, 51, RC.gap));
  EXPECT_TRUE(pixel_is(img, 42, 30, RC.canvas));
  EXPECT_TRUE(pixel_is(img, 1, 30, RC.canvas));
  EXPECT_FALSE(has_colour(img, QRect(42, 14, 10, 40), RC.ink));
  EXPECT_TRUE(has_colour(img, QRect(52, 14, 40, 40), RC.ink));
  // Without it the logotype starts at the margin.
  EXPECT_TRUE(has_colour(render(860, 100, 1.0), QRect(2, 14, 20, 40), RC.ink));
}

TEST(HeroDrawTest, TheLanguageChoosesTheTexts) {
  const QImage ko = render(860, 100, 1.0, "ko");
  EXPECT_EQ(render(860, 100, 1.0, ""), ko);
  EXPECT_EQ(render(860, 100, 1.0, "EN"), ko);
  EXPECT_NE(render(860, 100, 1.0, "en"), ko);
}

struct BannerRow {
  const char* name;
  double s;
  int height;
};

void PrintTo(const BannerRow& row, std::ostream* out) { *out << row.name; }

class HeroBannerTest : public ::testing::TestWithParam<BannerRow> {};

TEST_P(HeroBannerTest, IsAHundredScaledPixelsTallAndPaintsTheBannerAtItsSize) {
  QWidget host;
  auto* banner = new HeroBanner(&host, QStringLiteral("0.8.3"), std::nullopt, "en", GetParam().s);
  banner->setGeometry(0, 0, 700, banner->height());
  show_window(&host);
  EXPECT_EQ(banner->height(), GetParam().height);
  QImage want = surface(700, GetParam().height);
  {
    QPainter p(&want);
    _draw_hero(p, 700, GetParam().height, QStringLiteral("0.8.3"), nullptr, "en", GetParam().s);
  }
  EXPECT_EQ(grab(banner), want);
}

INSTANTIATE_TEST_SUITE_P(Scales, HeroBannerTest,
                         ::testing::Values(BannerRow{"scale_1", 1.0, 100},
                                           BannerRow{"scale_1_25", 1.25, 125},
                                           BannerRow{"scale_1_5", 1.5, 150}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zpx::gui

namespace zpx::gui {
namespace {

struct ClearRow {
  const char* name;
  int w;
  double s;
};

void PrintTo(const ClearRow& row, std::ostream* out) { *out << row.name; }

class HeroClearOfBandTest : public ::testing::TestWithParam<ClearRow> {};

// Right of where the band starts on the text's rows, the English banner shows what the Korean
// one shows there: the band alone, no letter.
TEST_P(HeroClearOfBandTest, TheEnglishTextsEndBeforeTheBand) {
  const ClearRow& row = GetParam();
  const int h = static_cast<int>(100 * row.s);
  const HeroGeometry g = hero_geometry(row.w, h, row.s);
  const QImage en = render(row.w, h, row.s, "en");
  const QImage band_only = render(row.w, h, row.s, "ko");
  for (int y = g.subtitle_at.y(); y < h; ++y) {
    const QRect from_band(band_left(g, y), y, row.w / 2 - band_left(g, y), 1);
    ASSERT_EQ(en.copy(from_band), band_only.copy(from_band)) << "a letter on the band, row " << y;
  }
  // The hint is still there, in `mute`, left of it.
  EXPECT_TRUE(
      has_colour(en, QRect(g.hint_at, QSize(band_left(g, h) - g.hint_at.x(), 14)), RC.mute));
}

INSTANTIATE_TEST_SUITE_P(Widths, HeroClearOfBandTest,
                         ::testing::Values(ClearRow{"default", 860, 1.0},
                                           ClearRow{"least", 720, 1.0},
                                           ClearRow{"dpi_144", 1310, 1.5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HeroClearOfBandTest, TheKoreanTextsKeepTheirSizesAtTheDefaultWidth) {
  const HeroGeometry g = hero_geometry(860, 100, 1.0);
  const QImage probe = surface(1, 1, 96);
  const HeroTexts ko = hero_texts("ko");
  const int hint_end = g.hint_at.x() + QFontMetrics(ui_font(10), &probe).horizontalAdvance(ko.hint);
  const int sub_end =
      g.subtitle_at.x() + QFontMetrics(ui_font(12, true), &probe).horizontalAdvance(ko.subtitle);
  EXPECT_LT(hint_end, band_left(g, 100) - 6);
  EXPECT_LT(sub_end, band_left(g, 100) - 6);
}

}  // namespace
}  // namespace zpx::gui
