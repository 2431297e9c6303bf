/*
 * Drives a real pill button through its public calls and through simulated mouse events, then
 * checks its size, its colours and how often its command ran. The fixture owns a host window;
 * make() adds a button whose command counts its runs, show() puts the window on screen, and
 * move_in() and move_out() steer the pointer. Pointer moves go to the native window, so show()
 * must come before them. Screen checks grab the button as an image and compare single pixels or
 * the whole picture, while the look table is asked directly, with no window shown.
 */
#include "app/gui/pill_button.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QTest>

#include "app/gui/font.h"
#include "app/gui/palette.h"
#include "tests/app/gui/gui_test_support.h"

namespace zpx::gui {
namespace {

using testing::grab;
using testing::has_colour;
using testing::pixel_is;
using testing::show_window;

// A shown window with room around the button, so the pointer can leave it.
class PillButtonTest : public ::testing::Test {
 protected:
  // The button is a child of host_, which deletes it, so tests keep a plain pointer. The
  // background is passed on every call, so a test of the constructor's own default has to build
  // its button without this helper.
  PillButton* make(const QString& text, bool primary = false, Colour bg = RC.surface) {
    auto* b = new PillButton(
        &host_, text, [this] { ++runs_; }, primary, bg);
    layout_->addWidget(b);
    return b;
  }

  // Needed before move_in() and move_out(), since a widget has no windowHandle() until its native
  // window exists.
  void show() { show_window(&host_); }

  // Where the pointer goes inside and outside the button.
  static QPoint inside(const PillButton* b) { return QPoint(b->w() / 2, b->h() / 2); }
  // In the window's coordinates, unlike inside(), which is in the button's. The layout's margin
  // keeps the button off this corner.
  QPoint outside() const { return QPoint(2, 2); }

  // From outside first, through a point of its own: the pointer may already rest where a new
  // window appears, and a move to where it is already does not count.
  void move_in(PillButton* b) {
    QTest::mouseMove(host_.windowHandle(), outside() + QPoint(1, 1));
    move_out();
    // Events sent to the window handle carry window coordinates, so the button's middle is mapped
    // up to host_ first.
    QTest::mouseMove(host_.windowHandle(), b->mapTo(&host_, inside(b)));
  }
  void move_out() { QTest::mouseMove(host_.windowHandle(), outside()); }

  // Declared before layout_, whose initialiser takes its address: members are built in the order
  // they are declared.
  QWidget host_;
  QHBoxLayout* layout_ = new QHBoxLayout(&host_);
  // Runs of the command given by make(). A test that sets another cmd expects this to stay at 0.
  int runs_ = 0;
};

// ---- Size: the bold 10-point label plus 20 pixels on each side, the line height plus 10.

struct SizeRow {
  const char* name;
  const char* text;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of its
// row type. Failures then show the row's name rather than its raw bytes.
void PrintTo(const SizeRow& row, std::ostream* out) { *out << row.name; }

class PillButtonSizeTest : public PillButtonTest, public ::testing::WithParamInterface<SizeRow> {};

TEST_P(PillButtonSizeTest, IsTheLabelInItsFontPlusThePaddings) {
  const QString text = QString::fromUtf8(GetParam().text);
  PillButton* b = make(text);
  const QFont bold10 = ui_font(10, true);
  EXPECT_EQ(b->fo(), bold10);
  // Measured for the button as paint device, so the expected size uses the same resolution as the
  // widget.
  const QFontMetrics fm(bold10, b);
  EXPECT_EQ(b->w(), fm.horizontalAdvance(text) + 40);
  EXPECT_EQ(b->h(), fm.lineSpacing() + 20);
  EXPECT_EQ(b->size(), QSize(b->w(), b->h()));
  // Equal limits mean a fixed size: the layout can neither stretch nor squeeze the button.
  EXPECT_EQ(b->minimumSize(), b->maximumSize());
}

// Test names may hold only ASCII letters, digits and underscores, so each label carries a plain
// name of its own.
INSTANTIATE_TEST_SUITE_P(Labels, PillButtonSizeTest,
                         ::testing::Values(SizeRow{"korean", "미리보기"},
                                           SizeRow{"emoji_and_korean", "✨  AI 분석"},
                                           SizeRow{"rocket_and_latin", "🚀  Generate"},
                                           SizeRow{"ellipsis", "찾기…"},
                                           SizeRow{"one_letter", "x"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The height comes from the font's line spacing and not from the text, so two labels in one font
// must agree on it.
TEST_F(PillButtonTest, ALongerLabelWidensTheButtonButNeverHeightensIt) {
  PillButton* short_one = make("Go");
  PillButton* long_one = make("Apply pasted answer");
  EXPECT_GT(long_one->w(), short_one->w());
  EXPECT_EQ(long_one->h(), short_one->h());
  // More than the two side paddings of 20, so the text itself has taken some width.
  EXPECT_GT(short_one->w(), 40);
}

// ---- The look table.

struct LookRow {
  const char* name;
  bool enabled;
  bool primary;
  bool hover;
  // The expected result for the three flags above.
  PillLook look;
};

void PrintTo(const LookRow& row, std::ostream* out) { *out << row.name; }

class PillButtonPaletteTest : public PillButtonTest,
                              public ::testing::WithParamInterface<LookRow> {};

// Disabled wins over everything, then primary with hover, then primary, then hover, then the
// normal look. The four disabled rows differ in their flags but share one look, which shows that
// neither primary nor hover is looked at there.
TEST_P(PillButtonPaletteTest, GivesTheFirstMatchingRow) {
  const LookRow& row = GetParam();
  PillButton* b = make("Label", row.primary);
  b->set_pressable(row.enabled);
  // Hover is an argument here, so the table is tested without a window or a pointer.
  const PillLook look = b->_palette(row.hover);
  EXPECT_EQ(look.fill, row.look.fill);
  EXPECT_EQ(look.text, row.look.text);
  EXPECT_EQ(look.outline, row.look.outline);
}

INSTANTIATE_TEST_SUITE_P(
    States, PillButtonPaletteTest,
    ::testing::Values(
        LookRow{"disabled", false, false, false, {RC.elevated, RC.ash, RC.hairline}},
        LookRow{"disabled_hovered", false, false, true, {RC.elevated, RC.ash, RC.hairline}},
        LookRow{"disabled_primary", false, true, false, {RC.elevated, RC.ash, RC.hairline}},
        LookRow{"disabled_primary_hovered", false, true, true, {RC.elevated, RC.ash, RC.hairline}},
        LookRow{"primary_hovered", true, true, true, {PRIMARY_HOVER, RC.onwhite, ""}},
        LookRow{"primary", true, true, false, {RC.accent, RC.onwhite, ""}},
        LookRow{"normal_hovered", true, false, true, {RC.card, RC.ink, RC.hairline}},
        LookRow{"normal", true, false, false, {RC.elevated, RC.ink, RC.hairline}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The look on screen, driven by the mouse.

struct ScreenRow {
  const char* name;
  bool primary;
  bool enabled;
  bool hover;
  Colour fill;
  Colour text;
  // The colour seen at the edge. The primary rows repeat their fill here, so those pills show no
  // separate border.
  Colour outline;
};

void PrintTo(const ScreenRow& row, std::ostream* out) { *out << row.name; }

class PillButtonScreenTest : public PillButtonTest,
                             public ::testing::WithParamInterface<ScreenRow> {};

// Each sample point is derived from the button's size, so the checks hold for whatever font is
// installed.
TEST_P(PillButtonScreenTest, ShowsTheStateColours) {
  const ScreenRow& row = GetParam();
  PillButton* b = make("Generate", row.primary, RC.surface);
  b->set_pressable(row.enabled);
  show();
  // Only after show(), and before the grab, so that the image holds the hovered look.
  if (row.hover) move_in(b);
  const QImage img = grab(b);
  const int w = b->w();
  const int h = b->h();
  EXPECT_TRUE(pixel_is(img, 0, 0, RC.surface));           // the corner outside the shape
  // Row 0 stays background because the shape starts one pixel in.
  EXPECT_TRUE(pixel_is(img, w / 2, 1, row.outline));      // top of the outline
  EXPECT_TRUE(pixel_is(img, w / 2, h - 1, row.outline));  // bottom, the last row
  EXPECT_TRUE(pixel_is(img, 1, h / 2, row.outline));      // left end of the pill
  // Just below the outline and still above the letters, so neither can be mistaken for the fill.
  EXPECT_TRUE(pixel_is(img, w / 2, 3, row.fill));
  // QRect takes a width and a height, so taking off 40 and 10 leaves out 20 pixels left and right
  // and 5 above and below. The outline therefore cannot pass for text.
  EXPECT_TRUE(has_colour(img, QRect(20, 5, w - 40, h - 10), row.text));
}

INSTANTIATE_TEST_SUITE_P(
    States, PillButtonScreenTest,
    ::testing::Values(
        ScreenRow{"normal", false, true, false, RC.elevated, RC.ink, RC.hairline},
        ScreenRow{"normal_hovered", false, true, true, RC.card, RC.ink, RC.hairline},
        ScreenRow{"primary", true, true, false, RC.accent, RC.onwhite, RC.accent},
        ScreenRow{"primary_hovered", true, true, true, PRIMARY_HOVER, RC.onwhite, PRIMARY_HOVER},
        ScreenRow{"disabled_hovered", false, false, true, RC.elevated, RC.ash, RC.hairline},
        ScreenRow{"disabled_primary_hovered", true, false, true, RC.elevated, RC.ash, RC.hairline}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PillButtonTest, TheLabelIsCentredOnTheMiddle) {
  PillButton* b = make("Generate");
  show();
  const QImage img = grab(b);
  // Starts null. Uniting a null rectangle with a pixel gives that pixel, so this grows into the
  // box around all matching pixels.
  QRect ink;
  for (int y = 2; y < b->h() - 2; ++y) {
    // Skips half the height at both ends, where the round caps are, and the outer loop skips two
    // rows at top and bottom.
    for (int x = b->h() / 2; x < b->w() - b->h() / 2; ++x) {
      if (pixel_is(img, x, y, RC.ink)) ink |= QRect(x, y, 1, 1);
    }
  }
  // With no matching pixel the centre would mean nothing, so the test stops here.
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_NEAR(ink.center().x(), b->w() / 2, 2);
  // The letters sit above the line's descent, so their middle is a little above the centre.
  EXPECT_NEAR(ink.center().y(), b->h() / 2, 4);
}

TEST_F(PillButtonTest, StartsEnabledWithTheHandCursorAndNoKeyboardFocus) {
  PillButton* b = make("Go");
  EXPECT_TRUE(b->pressable());
  EXPECT_EQ(b->cursor().shape(), Qt::PointingHandCursor);
  // A click must not take the keyboard focus away from another widget.
  EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(b->text(), "Go");
  EXPECT_FALSE(b->primary());
}

TEST_F(PillButtonTest, TheBackgroundDefaultsToTheCanvas) {
  // Built without make(), which would pass a background and hide the default.
  auto* b = new PillButton(&host_, "Go");
  layout_->addWidget(b);
  show();
  EXPECT_TRUE(pixel_is(grab(b), 0, 0, RC.canvas));
}

TEST_F(PillButtonTest, LeavingRedrawsTheNormalLook) {
  PillButton* b = make("Go");
  show();
  move_in(b);
  // Proves the hovered look was really there. Without it the last check would also pass if hover
  // never worked.
  ASSERT_TRUE(pixel_is(grab(b), b->w() / 2, 3, RC.card));
  move_out();
  EXPECT_TRUE(pixel_is(grab(b), b->w() / 2, 3, RC.elevated));
}

TEST_F(PillButtonTest, PressingShiftsTheWholeDrawingOnePixelDown) {
  PillButton* b = make("Generate", true);
  show();
  // Hovered first, because the pressed picture keeps the hover colours and only its position may
  // differ.
  move_in(b);
  const QImage before = grab(b);
  QTest::mousePress(b, Qt::LeftButton, {}, inside(b));
  const QImage pressed = grab(b);
  // The outline was on row 1 and has moved to row 2, leaving background behind.
  EXPECT_TRUE(pixel_is(pressed, b->w() / 2, 1, RC.surface));
  EXPECT_TRUE(pixel_is(pressed, b->w() / 2, 2, PRIMARY_HOVER));
  // Row y of the pressed picture must equal row y - 1 of the earlier one: row 2 shows the old row
  // 1, and the old last row falls off the bottom.
  for (int y = 2; y < b->h(); ++y) {
    for (int x = 0; x < b->w(); ++x) {
      ASSERT_EQ(pressed.pixel(x, y), before.pixel(x, y - 1)) << "at (" << x << ", " << y << ")";
    }
  }
  // A press alone runs nothing; the command waits for the release.
  EXPECT_EQ(runs_, 0);
  QTest::mouseRelease(b, Qt::LeftButton, {}, inside(b));
}

TEST_F(PillButtonTest, ReleasingRedrawsHoveredInPlaceAndRunsTheCommandOnce) {
  PillButton* b = make("Generate");
  show();
  move_in(b);
  const QImage hovered = grab(b);
  ASSERT_TRUE(pixel_is(hovered, b->w() / 2, 3, RC.card));
  QTest::mousePress(b, Qt::LeftButton, {}, inside(b));
  QTest::mouseRelease(b, Qt::LeftButton, {}, inside(b));
  EXPECT_EQ(runs_, 1);
  // The whole picture is compared, so both the one-pixel shift and any colour change must be gone.
  EXPECT_EQ(grab(b), hovered);
}

TEST_F(PillButtonTest, TheCommandRunsWhereverThePointerIsAtRelease) {
  PillButton* b = make("Generate");
  show();
  QTest::mousePress(b, Qt::LeftButton, {}, inside(b));
  // 30 pixels beyond the bottom right corner. The release still counts because the press began on
  // the button.
  QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(b->w() + 30, b->h() + 30));
  EXPECT_EQ(runs_, 1);
}

TEST_F(PillButtonTest, OtherMouseButtonsDoNothing) {
  PillButton* b = make("Generate");
  show();
  const QImage before = grab(b);
  QTest::mousePress(b, Qt::RightButton, {}, inside(b));
  EXPECT_EQ(grab(b), before);
  QTest::mouseRelease(b, Qt::RightButton, {}, inside(b));
  QTest::mouseClick(b, Qt::MiddleButton, {}, inside(b));
  EXPECT_EQ(runs_, 0);
}

TEST_F(PillButtonTest, AReplacedCommandRunsAtTheNextRelease) {
  PillButton* b = make("Generate");
  show();
  int replaced = 0;
  // Set after the button was built and shown: the command is looked up at the release, not fixed
  // at construction.
  b->cmd = [&] { ++replaced; };
  QTest::mouseClick(b, Qt::LeftButton, {}, inside(b));
  EXPECT_EQ(replaced, 1);
  EXPECT_EQ(runs_, 0);
  // With no command set a click must do nothing, so the count stays at 1.
  b->cmd = nullptr;
  QTest::mouseClick(b, Qt::LeftButton, {}, inside(b));
  EXPECT_EQ(replaced, 1);
}

TEST_F(PillButtonTest, ACommandMayReplaceItselfWhileItRuns) {
  PillButton* b = make("Generate");
  show();
  std::vector<std::string> ran;
  const auto owned = std::make_shared<std::string>("first");
  // The pointer is captured by value and so lives inside the closure. Reading it after cmd has
  // been replaced works only if the running closure is not the stored one.
  b->cmd = [&, owned] {
    ran.push_back(*owned);
    b->cmd = [&] { ran.push_back("second"); };
    ran.push_back(*owned);  // still alive: the button runs a copy
  };
  QTest::mouseClick(b, Qt::LeftButton, {}, inside(b));
  QTest::mouseClick(b, Qt::LeftButton, {}, inside(b));
  // The first click runs the old command to its end, giving two entries; the replacement first
  // runs at the second click.
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "first", "second"}));
}

TEST_F(PillButtonTest, ADisabledButtonIgnoresPressAndReleaseAndShowsTheDefaultCursor) {
  PillButton* b = make("Generate", true);
  b->set_pressable(false);
  show();
  EXPECT_FALSE(b->pressable());
  // The cursor is unset and not merely set to an arrow, so the button falls back to its parent's.
  EXPECT_FALSE(b->testAttribute(Qt::WA_SetCursor));
  EXPECT_EQ(b->cursor().shape(), Qt::ArrowCursor);
  move_in(b);
  const QImage before = grab(b);
  QTest::mousePress(b, Qt::LeftButton, {}, inside(b));
  EXPECT_EQ(grab(b), before);
  QTest::mouseRelease(b, Qt::LeftButton, {}, inside(b));
  EXPECT_EQ(runs_, 0);
  EXPECT_EQ(grab(b), before);

  // Enabling again must bring back both the hand cursor and the command.
  b->set_pressable(true);
  EXPECT_EQ(b->cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseClick(b, Qt::LeftButton, {}, inside(b));
  EXPECT_EQ(runs_, 1);
}

TEST_F(PillButtonTest, SetEnabledRedrawsNotHovered) {
  PillButton* b = make("Go");
  show();
  move_in(b);
  ASSERT_TRUE(pixel_is(grab(b), b->w() / 2, 3, RC.card));
  // The button is already enabled and the pointer has not moved, yet the call redraws it in the
  // normal look.
  b->set_pressable(true);
  EXPECT_TRUE(pixel_is(grab(b), b->w() / 2, 3, RC.elevated));
}

TEST_F(PillButtonTest, PackAddsTheButtonAndReturnsIt) {
  auto* row = new QHBoxLayout;
  layout_->addLayout(row);
  auto* b = new PillButton(&host_, "Go");
  // Returning the button itself lets a caller create and pack it in one expression.
  EXPECT_EQ(b->pack(row), b);
  EXPECT_EQ(row->indexOf(b), 0);
}

}  // namespace
}  // namespace zpx::gui

namespace zpx::gui {
namespace {

struct GlyphRow {
  const char* name;
  bool enabled;
  bool colourful;  // the emoji keeps its own colours
};

void PrintTo(const GlyphRow& row, std::ostream* out) { *out << row.name; }

class PillButtonGlyphTest : public PillButtonTest,
                            public ::testing::WithParamInterface<GlyphRow> {};

// Not primary: the accent fill would be vivid by itself.
TEST_P(PillButtonGlyphTest, AColourEmojiDimsWithTheTextOfADisabledButton) {
  // Without such a font the glyph has no colours of its own, so there would be nothing to tell
  // apart.
  if (emoji_family().isEmpty()) GTEST_SKIP() << "no colour emoji font installed";
  PillButton* b = make(QStringLiteral("✨  Analyze"));
  b->set_pressable(GetParam().enabled);
  show();
  const QImage img = grab(b);
  const QFontMetrics fm(b->fo(), b);
  // The label is centred, so it starts half its width left of the middle. With a text 80 wide the
  // button is 120 wide and the glyph starts at 60 - 40 = 20, right after the padding. Three rows
  // at top and bottom are left out to avoid the outline.
  const QRect glyph(b->w() / 2 - fm.horizontalAdvance(b->text()) / 2, 3,
                    fm.horizontalAdvance(QStringLiteral("✨")), b->h() - 6);
  EXPECT_EQ(testing::has_vivid_pixel(img, glyph), GetParam().colourful);
  if (!GetParam().enabled) {
    // Lack of vivid colour alone would also fit a glyph that was never drawn, so the dimmed colour
    // has to be present.
    EXPECT_TRUE(has_colour(img, glyph, RC.ash)) << "the glyph in ash";
  }
}

INSTANTIATE_TEST_SUITE_P(States, PillButtonGlyphTest,
                         ::testing::Values(GlyphRow{"enabled", true, true},
                                           GlyphRow{"disabled", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zpx::gui
