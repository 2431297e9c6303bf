#include "app/gui/text_area.h"

#include <string>

#include <gtest/gtest.h>
#include <QApplication>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QLineEdit>
#include <QRawFont>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QVBoxLayout>

#include "app/gui/colour.h"
#include "app/gui/font.h"
#include "app/gui/palette.h"
#include "app/gui/theme.h"
#include "tests/app/gui/gui_test_support.h"

namespace zpx::gui {
namespace {

using testing::grab;
using testing::has_colour;
using testing::has_vivid_pixel;
using testing::pixel_is;
using testing::show_window;

class TextAreaTest : public ::testing::Test {
 protected:
  TextAreaTest() {
    _apply_theme(&window_);
    layout_->setContentsMargins(10, 10, 10, 10);
    window_.resize(420, 300);
  }

  TextArea* make(int lines) {
    TextArea* t = _mktext(&window_, lines);
    layout_->addWidget(t);
    return t;
  }

  // Appends `text`, coloured `colour` when given, as the window's result panel does.
  static void put(TextArea* t, const QString& text, std::optional<Colour> colour = {}) {
    QTextCursor c(t->document());
    c.movePosition(QTextCursor::End);
    QTextCharFormat f;
    if (colour) f.setForeground(qcolor(*colour));
    c.insertText(text, f);
  }

  QWidget window_;
  QVBoxLayout* layout_ = new QVBoxLayout(&window_);
};

TEST_F(TextAreaTest, WrapsAtWordsWithoutScrollBarsInTheWindowFont) {
  TextArea* t = make(3);
  EXPECT_EQ(t->lineWrapMode(), QTextEdit::WidgetWidth);
  EXPECT_EQ(t->wordWrapMode(), QTextOption::WordWrap);
  EXPECT_EQ(t->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(t->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_FALSE(t->acceptRichText());
  EXPECT_EQ(t->font(), ui_font(10));
}

struct LinesRow {
  const char* name;
  int lines;
};

void PrintTo(const LinesRow& row, std::ostream* out) { *out << row.name; }

class TextAreaHeightTest : public TextAreaTest, public ::testing::WithParamInterface<LinesRow> {};

TEST_P(TextAreaHeightTest, AsksForItsLinesPlusPaddingAndRing) {
  TextArea* t = make(GetParam().lines);
  const QFontMetrics fm(ui_font(10), t);
  EXPECT_EQ(t->height_lines(), GetParam().lines);
  EXPECT_EQ(t->sizeHint().height(), GetParam().lines * fm.lineSpacing() + 2 * (11 + 1));
}

INSTANTIATE_TEST_SUITE_P(Heights, TextAreaHeightTest,
                         ::testing::Values(LinesRow{"description_box", 3},
                                           LinesRow{"result_panel", 9}, LinesRow{"one_line", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextAreaTest, IsElevatedWithTheRingInHairlineTurningHairline2WithFocus) {
  TextArea* t = make(3);
  auto* other = new QLineEdit(&window_);
  layout_->addWidget(other);
  show_window(&window_);
  other->setFocus();
  QImage img = grab(t);
  const int mid = t->height() / 2;
  EXPECT_TRUE(pixel_is(img, 0, mid, RC.hairline));
  EXPECT_TRUE(pixel_is(img, t->width() - 1, mid, RC.hairline));
  EXPECT_TRUE(pixel_is(img, t->width() / 2, 0, RC.hairline));
  EXPECT_TRUE(pixel_is(img, 1, mid, RC.elevated));
  t->setFocus();
  ASSERT_TRUE(t->hasFocus());
  img = grab(t);
  EXPECT_TRUE(pixel_is(img, 0, mid, RC.hairline2));
  EXPECT_TRUE(pixel_is(img, t->width() / 2, t->height() - 1, RC.hairline2));
}

TEST_F(TextAreaTest, TextStartsInsideTheInnerPaddingInBodyAndTagsKeepTheirColour) {
  TextArea* t = make(3);
  put(t, QStringLiteral("본문 body text\n"));
  put(t, QStringLiteral("gap line"), RC.gap);
  show_window(&window_);
  const QImage img = grab(t);
  const QFontMetrics fm(ui_font(10), t);
  const QRect first_line(14, 12, t->width() - 28, fm.lineSpacing());
  const QRect second_line(14, 12 + fm.lineSpacing(), t->width() - 28, fm.lineSpacing());
  EXPECT_TRUE(has_colour(img, first_line, RC.body));
  EXPECT_FALSE(has_colour(img, first_line, RC.gap));
  EXPECT_TRUE(has_colour(img, second_line, RC.gap));
  // 1 pixel of ring, then 13 across and 11 down of nothing but the fill.
  for (int y = 1; y < t->height() - 1; ++y) {
    for (int x = 1; x < 14; ++x) ASSERT_TRUE(pixel_is(img, x, y, RC.elevated));
  }
  for (int x = 1; x < t->width() - 1; ++x) {
    for (int y = 1; y < 12; ++y) ASSERT_TRUE(pixel_is(img, x, y, RC.elevated));
  }
}

TEST_F(TextAreaTest, TheCaretIsInkAndSelectedTextOnwhiteOnAccent) {
  TextArea* t = make(3);
  auto* other = new QLineEdit(&window_);
  layout_->addWidget(other);
  show_window(&window_);
  // A steady caret, so that the picture does not depend on the blink's phase.
  const int flash = QGuiApplication::styleHints()->cursorFlashTime();
  QGuiApplication::styleHints()->setCursorFlashTime(0);
  other->setFocus();
  t->setFocus();
  ASSERT_TRUE(t->hasFocus());
  QApplication::processEvents();
  const QRect caret = t->cursorRect().translated(t->viewport()->pos()).adjusted(-1, 0, 1, 0);
  EXPECT_TRUE(has_colour(grab(t), caret, RC.ink));
  EXPECT_FALSE(has_colour(grab(t), t->rect(), "#efeeee"));  // Qt's inverting caret is gone
  other->setFocus();
  EXPECT_FALSE(has_colour(grab(t), caret, RC.ink));
  QGuiApplication::styleHints()->setCursorFlashTime(flash);

  put(t, QStringLiteral("selected words"));
  t->setFocus();
  t->selectAll();
  const QImage img = grab(t);
  EXPECT_TRUE(has_colour(img, QRect(14, 12, 120, 20), RC.accent));
  EXPECT_TRUE(has_colour(img, QRect(14, 12, 120, 20), RC.onwhite));
  EXPECT_FALSE(has_colour(img, QRect(14, 12, 120, 20), RC.body));
}

TEST_F(TextAreaTest, AnEmojiPresentationSequenceComesFromTheColourEmojiFont) {
  ASSERT_FALSE(emoji_family().isEmpty());
  TextArea* t = make(3);
  put(t, QString::fromUtf8("⚠️ 갭 12"));
  show_window(&window_);
  QTextLayout* layout = t->document()->firstBlock().layout();
  const QList<QGlyphRun> warning = layout->glyphRuns(0, 1);
  ASSERT_FALSE(warning.isEmpty());
  EXPECT_EQ(warning.front().rawFont().familyName(), emoji_family());
  const QList<QGlyphRun> digits = layout->glyphRuns(5, 2);
  ASSERT_FALSE(digits.isEmpty());
  EXPECT_EQ(digits.front().rawFont().familyName(), font_families().front());
  const QFontMetrics fm(ui_font(10), t);
  EXPECT_TRUE(has_vivid_pixel(grab(t), QRect(14, 12, fm.lineSpacing(), fm.lineSpacing())));
}

}  // namespace
}  // namespace zpx::gui
