// The rounded shape drawn on an image.
#include <QPainter>

#include <gtest/gtest.h>

#include "app/gui/palette.h"
#include "app/gui/rounded_shape.h"
#include "tests/app/gui/gui_test_support.h"

namespace zpx::gui {
namespace {

using testing::pixel_is;
using testing::surface;

// ---- Drawing.

TEST(RrectTest, AnEmptyOutlineIsDrawnInTheFillColour) {
  QImage img = surface(40, 30);
  img.fill(Qt::black);
  {
    QPainter p(&img);
    _rrect(p, 2, 2, 37, 27, 6, RC.accent);
  }
  EXPECT_TRUE(pixel_is(img, 20, 2, RC.accent));   // top side
  EXPECT_TRUE(pixel_is(img, 37, 15, RC.accent));  // right side
  EXPECT_TRUE(pixel_is(img, 20, 15, RC.accent));  // inside
  EXPECT_TRUE(pixel_is(img, 20, 1, "#000000"));   // outside
  EXPECT_TRUE(pixel_is(img, 2, 2, "#000000"));    // cut off by the rounded corner
}

TEST(RrectTest, AGivenOutlineFramesTheFillAtItsWidth) {
  QImage img = surface(40, 30);
  img.fill(Qt::black);
  {
    QPainter p(&img);
    _rrect(p, 4, 4, 35, 25, 6, RC.accent, RC.hairline, 3);
  }
  EXPECT_TRUE(pixel_is(img, 20, 4, RC.hairline));
  EXPECT_TRUE(pixel_is(img, 20, 5, RC.hairline));
  EXPECT_TRUE(pixel_is(img, 20, 15, RC.accent));
  EXPECT_TRUE(pixel_is(img, 35, 15, RC.hairline));
}

}  // namespace
}  // namespace zpx::gui
