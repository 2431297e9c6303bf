/*
 * Lays out rounded cards in a window of 400 by 500 and checks their geometry, then samples pixels
 * to see that the drawn shape follows it. A card holds a body inset by a pad on every side;
 * fill_body() puts one block of known height into it, so each expected size is plain arithmetic.
 * Cards that do not grow take the height of their content plus two pads, and growing ones take the
 * room left over. Once the window is shown, a content change needs settle() before sizes are read.
 */
#include "app/gui/rounded_card.h"

#include <string>

#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include "app/gui/palette.h"
#include "tests/app/gui/gui_test_support.h"

namespace zpx::gui {
namespace {

using testing::grab;
using testing::pixel_is;
using testing::show_window;

// A body whose content is one block of a set height, as a label or a row would be.
QWidget* fill_body(RoundedCard* card, int content_height) {
  auto* layout = new QVBoxLayout(card->body());
  // Without this the style's default margins would add to the body's height and the sums would not
  // come out.
  layout->setContentsMargins(0, 0, 0, 0);
  auto* content = new QWidget(card->body());
  content->setFixedHeight(content_height);
  layout->addWidget(content);
  return content;
}

class RoundedCardTest : public ::testing::Test {
 protected:
  // Members are initialised before this body runs, so outer_ already exists. With no margins and
  // no spacing a card gets the full 400 pixels and two cards touch.
  RoundedCardTest() {
    outer_->setContentsMargins(0, 0, 0, 0);
    outer_->setSpacing(0);
    host_.resize(400, 500);
  }

  // A changed child only posts a layout request. This handles waiting events, forces out the
  // layout requests still posted, then handles what the new layout caused.
  void settle() {
    QApplication::processEvents();
    // A null receiver means the requests of every object, so nested layouts are covered too.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QApplication::processEvents();
  }

  QWidget host_;
  QVBoxLayout* outer_ = new QVBoxLayout(&host_);
};

struct PadRow {
  const char* name;
  int pad;
  int content;
  // Content plus two pads, for example 120 + 2 * 15 = 150.
  int card_height;
};

void PrintTo(const PadRow& row, std::ostream* out) { *out << row.name; }

class RoundedCardPadTest : public RoundedCardTest, public ::testing::WithParamInterface<PadRow> {};

TEST_P(RoundedCardPadTest, InsetsTheBodyAndTakesItsHeightPlusTwoPads) {
  const PadRow& row = GetParam();
  auto* card = (new RoundedCard(&host_, false, row.pad))->pack(outer_);
  // Takes the rest of the window's height, so the card is not offered more than it asks for.
  outer_->addStretch();
  fill_body(card, row.content);
  show_window(&host_);
  EXPECT_EQ(card->height(), row.card_height);
  EXPECT_EQ(card->width(), 400);
  // The default pad leaves 400 - 30 = 370 pixels of width for the body.
  EXPECT_EQ(card->body()->geometry(), QRect(row.pad, row.pad, 400 - 2 * row.pad, row.content));
}

INSTANTIATE_TEST_SUITE_P(Pads, RoundedCardPadTest,
                         ::testing::Values(PadRow{"default_pad", 15, 120, 150},
                                           PadRow{"pad_eight", 8, 120, 136},
                                           PadRow{"no_pad", 0, 50, 50}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoundedCardTest, HasTheDefaultsOfTheDesign) {
  // On the stack although it has a parent: it is destroyed before the fixture's host_ and takes
  // itself off the parent, so it is not deleted twice.
  RoundedCard card(&host_);
  EXPECT_EQ(card.pad(), 15);
  EXPECT_EQ(card.radius(), 16);
  EXPECT_EQ(card.fill(), RC.surface);
  EXPECT_EQ(card.outline(), RC.hairline);
  EXPECT_FALSE(card.grow());
  EXPECT_EQ(card.focusPolicy(), Qt::NoFocus);
}

TEST_F(RoundedCardTest, ANonGrowingCardFollowsItsContentAsItChanges) {
  auto* card = (new RoundedCard(&host_))->pack(outer_);
  outer_->addStretch();
  QWidget* content = fill_body(card, 120);
  show_window(&host_);
  ASSERT_EQ(card->height(), 150);
  // Grown and then shrunk, since a card that only ever got taller would pass the first half.
  content->setFixedHeight(200);
  settle();
  EXPECT_EQ(card->height(), 230);
  content->setFixedHeight(40);
  settle();
  EXPECT_EQ(card->height(), 70);
}

TEST_F(RoundedCardTest, ANonGrowingCardStaysAsTallAsItsContentWhenGivenMoreRoom) {
  auto* card = (new RoundedCard(&host_))->pack(outer_);
  fill_body(card, 120);
  show_window(&host_);
  // The window kept its height and has no stretch in it, so 350 pixels were on offer and the card
  // left them alone.
  EXPECT_EQ(host_.height(), 500);
  EXPECT_EQ(card->height(), 150);
}

TEST_F(RoundedCardTest, AGrowingCardFillsItsPlaceAndItsBodyFillsIt) {
  auto* top = (new RoundedCard(&host_))->pack(outer_);
  fill_body(top, 100);
  auto* grower = (new RoundedCard(&host_, true))->pack(outer_, 1);
  // Far shorter than its place, so the height checked below cannot come from the content.
  fill_body(grower, 20);
  show_window(&host_);
  EXPECT_EQ(top->height(), 130);
  EXPECT_EQ(grower->height(), 500 - 130);
  // 370 pixels of card less two pads of 15 gives a body 340 high.
  EXPECT_EQ(grower->body()->geometry(), QRect(15, 15, 370, 500 - 130 - 30));
}

TEST_F(RoundedCardTest, RedrawsItsShapeAtEveryNewSize) {
  // No parent, so the card is a window itself and resize() sets its size directly.
  RoundedCard card(nullptr);
  card.resize(300, 150);
  show_window(&card);
  // A QRect made from two points includes both, so this one reaches column 299, the last of a card
  // 300 wide.
  EXPECT_EQ(card.shape(), QRect(QPoint(1, 1), QPoint(299, 149)));
  EXPECT_EQ(card.body()->width(), 270);
  QImage img = grab(&card);
  // Row 75 is halfway down, where the side is straight: one column of background, one of outline,
  // then fill.
  EXPECT_TRUE(pixel_is(img, 0, 75, RC.canvas));
  EXPECT_TRUE(pixel_is(img, 1, 75, RC.hairline));
  EXPECT_TRUE(pixel_is(img, 2, 75, RC.surface));
  EXPECT_TRUE(pixel_is(img, 299, 75, RC.hairline));
  EXPECT_TRUE(pixel_is(img, 150, 1, RC.hairline));
  EXPECT_TRUE(pixel_is(img, 150, 149, RC.hairline));
  EXPECT_TRUE(pixel_is(img, 2, 2, RC.canvas));  // outside the rounded corner

  card.resize(400, 200);
  // Lets the resize be handled before the shape and the body are read again.
  QApplication::processEvents();
  EXPECT_EQ(card.shape(), QRect(QPoint(1, 1), QPoint(399, 199)));
  EXPECT_EQ(card.body()->width(), 370);
  img = grab(&card);
  EXPECT_TRUE(pixel_is(img, 399, 100, RC.hairline));
  EXPECT_TRUE(pixel_is(img, 200, 199, RC.hairline));
  EXPECT_TRUE(pixel_is(img, 299, 75, RC.surface));  // the old edge is now inside
}

TEST_F(RoundedCardTest, DrawsInItsOwnFillAndOutline) {
  RoundedCard card(nullptr, false, 15, 16, RC.accent_soft, RC.accent);
  card.resize(200, 100);
  show_window(&card);
  const QImage img = grab(&card);
  EXPECT_TRUE(pixel_is(img, 100, 1, RC.accent));
  EXPECT_TRUE(pixel_is(img, 100, 5, RC.accent_soft));
  // This point lies inside the body, so the body must not cover the card's fill with another
  // colour.
  EXPECT_TRUE(pixel_is(img, 100, 50, RC.accent_soft));  // the body, in the card's fill
  EXPECT_TRUE(pixel_is(img, 0, 50, RC.canvas));
}

TEST_F(RoundedCardTest, PackAddsTheCardAndReturnsIt) {
  auto* card = new RoundedCard(&host_);
  EXPECT_EQ(card->pack(outer_, 1), card);
  EXPECT_EQ(outer_->indexOf(card), 0);
  EXPECT_EQ(outer_->stretch(0), 1);
}

}  // namespace
}  // namespace zpx::gui
