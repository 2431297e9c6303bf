// Rounded rectangles as the window draws them: twelve points smoothed by quadratic curves.
#pragma once

#include <array>

#include <QPainter>
#include <QPolygonF>

#include "app/gui/palette.h"

namespace zpx::gui {

// The twelve corner-and-edge points of the rectangle (x1, y1)-(x2, y2) as x, y, x, y ...,
// with the radius clamped to at least 1 and at most `r` and half the width and height.
std::array<double, 24> _round_poly(double x1, double y1, double x2, double y2, double r);

// The closed outline through `points` with each turn replaced by a quadratic Bézier curve from
// the midpoint of the side arriving to the midpoint of the side leaving, `steps` straight
// segments each. Starts at the midpoint before the first point and ends there again, so it
// holds 1 + points × steps points.
QPolygonF smooth_closed(const QPolygonF& points, int steps = 20);

// The smoothed outline of the rounded rectangle, as _rrect draws it.
QPolygonF rrect_outline(double x1, double y1, double x2, double y2, double r);

// A pill-shaped button's rounded shape on a `w` × `h` surface: corners (x1, y1)-(x2, y2) one
// pixel inside its edge and the radius it asks for, which _round_poly clamps.
struct PillShape {
  int x1;
  int y1;
  int x2;
  int y2;
  int radius;
};

PillShape pill_shape(int w, int h);

// Draws the rounded shape on `cv`, filled `fill` and outlined in `outline` (the fill when
// empty) with line width `width`. Drawing surfaces are QPainters here, so there is no item id
// to return and no tag to carry: a widget repaints everything on each paint.
void _rrect(QPainter& cv, double x1, double y1, double x2, double y2, double r, Colour fill,
            Colour outline = {}, int width = 1);

}  // namespace zpx::gui
