/*
 * Checks the geometry behind the rounded shapes as plain numbers, with nothing painted. A
 * rectangle and a radius become twelve control points, a smoothing step turns a closed polygon
 * into short straight pieces of quadratic curves, and the outline is the two combined. The pill
 * case checks which rectangle and radius a button of a given size asks for. Most results are
 * compared exactly, because the inputs are chosen so that their halves and quarters have exact
 * binary values.
 */
#include "app/gui/rounded_shape.h"

#include <array>
#include <string>

#include <gtest/gtest.h>

#include "app/gui/palette.h"

namespace zpx::gui {
namespace {

struct PolyRow {
  const char* name;
  std::array<double, 5> rect;  // x1, y1, x2, y2, r
  // Twelve points as x, y pairs, clockwise from the left end of the top side and ending at the top
  // left corner.
  std::array<double, 24> points;
};

void PrintTo(const PolyRow& row, std::ostream* out) { *out << row.name; }

class RoundPolyTest : public ::testing::TestWithParam<PolyRow> {};

// The radius is cut to half the shorter side, rounded down, but never below 1. A height of 41
// allows 20, so a request for 30 becomes 20, while a request for 8 in a height of 50 stays 8.
TEST_P(RoundPolyTest, GivesTheTwelvePointsWithTheClampedRadius) {
  const auto& [x1, y1, x2, y2, r] = GetParam().rect;
  EXPECT_EQ(_round_poly(x1, y1, x2, y2, r), GetParam().points);
}

// The square of side 1 shows the price of the lower limit: its radius is longer than half a side,
// so neighbouring points change places. The order of the twelve stays the same even then.
INSTANTIATE_TEST_SUITE_P(
    Rectangles, RoundPolyTest,
    ::testing::Values(
        PolyRow{"radius_clamped_to_half_a_square",
                {0, 0, 10, 10, 16},
                {5, 0, 5, 0, 10, 0, 10, 5, 10, 5, 10, 10, 5, 10, 5, 10, 0, 10, 0, 5, 0, 5, 0, 0}},
        PolyRow{"radius_never_below_one", {0, 0, 1, 1, 16}, {1, 0, 0, 0, 1, 0, 1, 1, 1, 0, 1, 1,
                                                             0, 1, 1, 1, 0, 1, 0, 0, 0, 1, 0, 0}},
        PolyRow{"zero_radius_becomes_one", {0, 0, 50, 50, 0}, {1,  0,  49, 0,  50, 0,  50, 1,
                                                               50, 49, 50, 50, 49, 50, 1,  50,
                                                               0,  50, 0,  49, 0,  1,  0,  0}},
        PolyRow{"half_of_an_odd_height_rounded_down",
                {0, 0, 100, 41, 30},
                {20, 0,  80, 0,  100, 0,  100, 20, 100, 21, 100, 41,
                 80, 41, 20, 41, 0,   41, 0,   21, 0,   20, 0,   0}},
        PolyRow{"requested_radius_when_it_fits",
                {10, 20, 110, 70, 8},
                {18,  20, 102, 20, 110, 20, 110, 28, 110, 62, 110, 70,
                 102, 70, 18,  70, 10,  70, 10,  62, 10,  28, 10,  20}},
        PolyRow{"pill_forty_pixels_tall_gets_nineteen",
                {1, 1, 119, 39, 20},
                {20,  1,  100, 1,  119, 1,  119, 20, 119, 20, 119, 39,
                 100, 39, 20,  39, 1,   39, 1,   20, 1,   20, 1,   1}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The smoothing of a closed polygon.

TEST(SmoothClosedTest, RunsFromTheMidpointBeforeTheFirstPointBackToIt) {
  const QPolygonF square{{0, 0}, {40, 0}, {40, 40}, {0, 40}};
  const QPolygonF out = smooth_closed(square);
  // One starting point, then 20 steps for each of the four corners: 81 points.
  ASSERT_EQ(out.size(), 1 + 4 * 20);
  // The midpoint between the last point (0, 40) and the first (0, 0).
  EXPECT_EQ(out.front(), QPointF(0, 20));
  EXPECT_EQ(out.back(), out.front());
  // Each point's curve ends at the midpoint of the side leaving it.
  EXPECT_EQ(out[20], QPointF(20, 0));
  // The midpoint of (40, 0) and (40, 40). Each curve adds 20 points, so ends fall on multiples of
  // 20.
  EXPECT_EQ(out[40], QPointF(40, 20));
  EXPECT_EQ(out[60], QPointF(20, 40));
}

TEST(SmoothClosedTest, EachTurnIsTheQuadraticCurveWithThePointAsControl) {
  const QPolygonF triangle{{0, 0}, {40, 0}, {0, 40}};
  const QPolygonF out = smooth_closed(triangle);
  // The curve at (40, 0) runs from (20, 0) to (20, 20); at t = k / 20 it is
  // (1-t)²·(20, 0) + 2(1-t)t·(40, 0) + t²·(20, 20).
  for (int k = 1; k <= 20; ++k) {
    const double t = k / 20.0;
    const QPointF want = (1 - t) * (1 - t) * QPointF(20, 0) + 2 * (1 - t) * t * QPointF(40, 0) +
                         t * t * QPointF(20, 20);
    // Point 0 has used up entries 1 to 20, so the curve of point 1 fills 21 to 40.
    const QPointF got = out[20 + k];
    EXPECT_NEAR(got.x(), want.x(), 1e-9) << "k = " << k;
    EXPECT_NEAR(got.y(), want.y(), 1e-9) << "k = " << k;
  }
  // At t = 0.5 the weights are 0.25, 0.5 and 0.25: x is 5 + 20 + 5 = 30 and y is 0.25 * 20 = 5.
  EXPECT_EQ(out[30], QPointF(30, 5));
}

TEST(SmoothClosedTest, APointInLineWithItsNeighboursGivesAStraightRun) {
  const QPolygonF shape{{0, 0}, {10, 0}, {30, 0}, {15, 20}};
  const QPolygonF out = smooth_closed(shape);
  // The curve at (10, 0) lies exactly on the top side, with no point off the row.
  for (int k = 1; k <= 20; ++k) EXPECT_EQ(out[20 + k].y(), 0.0) << "k = " << k;
  // The midpoint of (10, 0) and (30, 0), so the uneven spacing of the points does not matter.
  EXPECT_EQ(out[40], QPointF(20, 0));
}

TEST(SmoothClosedTest, TheNumberOfStepsSetsThePointsPerTurn) {
  const QPolygonF square{{0, 0}, {40, 0}, {40, 40}, {0, 40}};
  const QPolygonF one = smooth_closed(square, 1);
  // With one step a curve is just its end point, so the square turns into the diamond of its side
  // midpoints, closed by repeating the start.
  EXPECT_EQ(one, QPolygonF({{0, 20}, {20, 0}, {40, 20}, {20, 40}, {0, 20}}));
  // An empty polygon has no midpoint to start from and gives back no points at all.
  EXPECT_TRUE(smooth_closed(QPolygonF{}).isEmpty());
}

// ---- The smoothed rounded rectangle: curves r'/2 either side of each corner, straight sides.

struct OutlineRow {
  const char* name;
  double x1, y1, x2, y2, r;
  // The radius left after the limit, while r is the one asked for. The pill is 38 high, so its 20
  // becomes 19.
  double clamped;
};

void PrintTo(const OutlineRow& row, std::ostream* out) { *out << row.name; }

class RrectOutlineTest : public ::testing::TestWithParam<OutlineRow> {};

TEST_P(RrectOutlineTest, CornersCurveHalfTheRadiusEitherSideAndSidesStayStraight) {
  const OutlineRow& row = GetParam();
  const QPolygonF out = rrect_outline(row.x1, row.y1, row.x2, row.y2, row.r);
  ASSERT_EQ(out.size(), 1 + 12 * 20);
  // A curve starts at the midpoint between a corner and the point one radius before it, hence half
  // the radius. For the card, 16 gives 8, and the top right curve starts at x = 299 - 8 = 291.
  const double h = row.clamped / 2;
  // Curve k runs around point k; the corners are points 2, 5, 8 and 11.
  const auto curve_start = [&](int k) { return out[20 * k]; };
  // The end of curve k is also the start of curve k + 1; both use the same entry.
  const auto curve_end = [&](int k) { return out[20 * (k + 1)]; };
  EXPECT_EQ(curve_start(2), QPointF(row.x2 - h, row.y1));
  EXPECT_EQ(curve_end(2), QPointF(row.x2, row.y1 + h));
  EXPECT_EQ(curve_start(5), QPointF(row.x2, row.y2 - h));
  EXPECT_EQ(curve_end(5), QPointF(row.x2 - h, row.y2));
  EXPECT_EQ(curve_start(8), QPointF(row.x1 + h, row.y2));
  EXPECT_EQ(curve_end(8), QPointF(row.x1, row.y2 - h));
  EXPECT_EQ(curve_start(11), QPointF(row.x1, row.y1 + h));
  EXPECT_EQ(curve_end(11), QPointF(row.x1 + h, row.y1));
  // Between the corners every point sits exactly on its side.
  for (int k : {0, 1}) {
    // Compared without tolerance: even a tiny deviation would bend a side that has to stay
    // straight.
    for (int i = 20 * k; i <= 20 * (k + 1); ++i) EXPECT_EQ(out[i].y(), row.y1) << i;
  }
  for (int k : {3, 4}) {
    for (int i = 20 * k; i <= 20 * (k + 1); ++i) EXPECT_EQ(out[i].x(), row.x2) << i;
  }
  for (int k : {6, 7}) {
    for (int i = 20 * k; i <= 20 * (k + 1); ++i) EXPECT_EQ(out[i].y(), row.y2) << i;
  }
  for (int k : {9, 10}) {
    for (int i = 20 * k; i <= 20 * (k + 1); ++i) EXPECT_EQ(out[i].x(), row.x1) << i;
  }
  // Halfway round a corner the curve is r'/8 in from both sides.
  EXPECT_EQ(out[20 * 2 + 10].x(), row.x2 - h / 4);
  // For the card h / 4 is 2, so the curve's middle is at (297, 3).
  EXPECT_EQ(out[20 * 2 + 10].y(), row.y1 + h / 4);
}

INSTANTIATE_TEST_SUITE_P(Rectangles, RrectOutlineTest,
                         ::testing::Values(OutlineRow{"card", 1, 1, 299, 149, 16, 16},
                                           OutlineRow{"small_square", 0, 0, 10, 10, 16, 5},
                                           OutlineRow{"pill", 1, 1, 119, 39, 20, 19},
                                           OutlineRow{"keycap_at_one_and_a_half", 1254, 9, 1344, 42,
                                                      9, 9}),
                         [](const auto& info) { return std::string(info.param.name); });

// Leaves one pixel free at the top and left. The requested 20 is half of the full height, which
// the outline later limits to 19 for the 38 pixels between y1 and y2.
TEST(PillShapeTest, AFortyPixelButtonIsDrawnInsideItsEdgeAndAsksForHalfItsHeight) {
  const PillShape s = pill_shape(120, 40);
  EXPECT_EQ(s.x1, 1);
  EXPECT_EQ(s.y1, 1);
  EXPECT_EQ(s.x2, 119);
  EXPECT_EQ(s.y2, 39);
  EXPECT_EQ(s.radius, 20);
  // Half of an odd height is rounded down: 39 gives 19.
  EXPECT_EQ(pill_shape(120, 39).radius, 19);
}

}  // namespace
}  // namespace zpx::gui
