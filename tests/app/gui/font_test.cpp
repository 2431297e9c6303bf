#include "app/gui/font.h"

#include <string>

#include <gtest/gtest.h>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include "app/gui/colour.h"
#include "app/gui/palette.h"
#include "tests/app/gui/gui_test_support.h"

namespace zpx::gui {
namespace {

using testing::has_vivid_pixel;
using testing::surface;

// The font that renders the character at `pos` (a whole code point) of `text`, and its glyph.
struct Shaped {
  QString family;
  quint32 glyph = 0;
};

Shaped shaped_at(const QString& text, qsizetype pos, const QFont& font) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  const int len = text[pos].isHighSurrogate() ? 2 : 1;
  const QList<QGlyphRun> runs = layout.glyphRuns(static_cast<int>(pos), len);
  if (runs.isEmpty() || runs.front().glyphIndexes().isEmpty()) return {};
  return {runs.front().rawFont().familyName(), runs.front().glyphIndexes().front()};
}

enum class From { text_font, emoji_font, any_font };

struct GlyphRow {
  const char* name;
  const char* symbol;
  From from;
};

void PrintTo(const GlyphRow& row, std::ostream* out) { *out << row.name; }

class FontFallbackTest : public ::testing::TestWithParam<GlyphRow> {};

TEST_P(FontFallbackTest, RendersTheSymbolWhileSpacesAndDigitsStayInTheTextFont) {
  ASSERT_FALSE(emoji_family().isEmpty()) << "no colour emoji font installed (tools/install-deps)";
  const QString text = QString::fromUtf8(GetParam().symbol) + QStringLiteral("  12 가");
  const QFont font = ui_font(10);
  const Shaped symbol = shaped_at(text, 0, font);
  EXPECT_NE(symbol.glyph, 0u) << "no glyph for " << GetParam().symbol;
  switch (GetParam().from) {
    case From::text_font:
      EXPECT_EQ(symbol.family, font_families().front());
      break;
    case From::emoji_font:
      EXPECT_EQ(symbol.family, emoji_family());
      break;
    case From::any_font:
      break;
  }
  const qsizetype after = text.indexOf(QStringLiteral("  12"));
  for (qsizetype i = after; i < text.size(); ++i) {
    EXPECT_EQ(shaped_at(text, i, font).family, font_families().front())
        << "character " << i << " of \"" << text.toStdString() << '"';
  }
}

INSTANTIATE_TEST_SUITE_P(
    WindowSymbols, FontFallbackTest,
    ::testing::Values(
        GlyphRow{"hangul", "한", From::text_font}, GlyphRow{"digit", "7", From::text_font},
        GlyphRow{"sparkles", "✨", From::emoji_font}, GlyphRow{"rocket", "🚀", From::emoji_font},
        GlyphRow{"check_mark_button", "✅", From::emoji_font},
        GlyphRow{"plug", "🔌", From::emoji_font}, GlyphRow{"pushpin", "📌", From::emoji_font},
        GlyphRow{"bell", "🔔", From::emoji_font}, GlyphRow{"warning_sign", "⚠️", From::any_font},
        GlyphRow{"black_circle", "●", From::text_font},
        GlyphRow{"white_circle", "○", From::text_font},
        GlyphRow{"circle_left_half_black", "◐", From::text_font},
        GlyphRow{"circle_right_half_black", "◑", From::text_font},
        GlyphRow{"multiplication_x", "✕", From::any_font},
        GlyphRow{"downwards_arrow", "⬇", From::any_font},
        GlyphRow{"rightwards_arrow", "→", From::text_font},
        GlyphRow{"circled_one", "①", From::text_font}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FontTest, FamiliesPutOneKoreanTextFontFirstAndTheEmojiFontAfter) {
  const QStringList& families = font_families();
  ASSERT_GE(families.size(), 2);
  EXPECT_TRUE(QRawFont::fromFont(QFont(families.front())).supportsCharacter(U'가'));
  EXPECT_NE(families.front(), emoji_family());
  EXPECT_EQ(families[1], emoji_family());
  const QFont f = ui_font(13, true);
  EXPECT_EQ(f.families(), families);
  EXPECT_EQ(f.pointSizeF(), 13.0);
  EXPECT_TRUE(f.bold());
  EXPECT_FALSE(ui_font(9).bold());
}

TEST(FontTest, EmojiComeOutInColourAndDigitsInTheTextColour) {
  const auto draw = [](const char* text) {
    QImage img = surface(120, 40);
    img.fill(qcolor(RC.surface));
    QPainter p(&img);
    p.setFont(ui_font(16));
    p.setPen(qcolor(RC.ink));
    p.drawText(4, 30, QString::fromUtf8(text));
    return img;
  };
  EXPECT_TRUE(has_vivid_pixel(draw("🚀"), QRect(0, 0, 120, 40)));
  EXPECT_TRUE(has_vivid_pixel(draw("✨"), QRect(0, 0, 120, 40)));
  EXPECT_FALSE(has_vivid_pixel(draw("0123 4567"), QRect(0, 0, 120, 40)));
}

}  // namespace
}  // namespace zpx::gui
