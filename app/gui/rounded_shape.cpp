#include "app/gui/rounded_shape.h"

#include <algorithm>
#include <cmath>

#include <QPen>

#include "app/gui/colour.h"

namespace zpx::gui {

std::array<double, 24> _round_poly(double x1, double y1, double x2, double y2, double r) {
  const double rr =
      std::max(1.0, std::min({r, std::floor((x2 - x1) / 2), std::floor((y2 - y1) / 2)}));
  return {x1 + rr, y1, x2 - rr, y1, x2, y1, x2, y1 + rr, x2, y2 - rr, x2, y2,
          x2 - rr, y2, x1 + rr, y2, x1, y2, x1, y2 - rr, x1, y1 + rr, x1, y1};
}

QPolygonF smooth_closed(const QPolygonF& points, int steps) {
  const qsizetype n = points.size();
  QPolygonF out;
  if (n == 0 || steps < 1) return out;
  out.reserve(1 + n * steps);
  const auto mid = [](QPointF a, QPointF b) { return (a + b) / 2; };
  out.append(mid(points[n - 1], points[0]));
  for (qsizetype i = 0; i < n; ++i) {
    const QPointF p = points[i];
    const QPointF a = mid(points[(i + n - 1) % n], p);
    const QPointF b = mid(p, points[(i + 1) % n]);
    for (int k = 1; k <= steps; ++k) {
      // (1-t)²a + 2(1-t)t·p + t²b, written so that a side in line with its neighbours stays
      // exactly on its row or column: a pixel off there would show as a notch.
      const double t = static_cast<double>(k) / steps;
      out.append(a + t * (2 * (1 - t) * (p - a) + t * (b - a)));
    }
  }
  return out;
}

QPolygonF rrect_outline(double x1, double y1, double x2, double y2, double r) {
  const auto flat = _round_poly(x1, y1, x2, y2, r);
  QPolygonF corners;
  for (std::size_t i = 0; i < flat.size(); i += 2) corners.append(QPointF(flat[i], flat[i + 1]));
  return smooth_closed(corners);
}

void _rrect(QPainter& cv, double x1, double y1, double x2, double y2, double r, Colour fill,
            Colour outline, int width) {
  cv.save();
  QPen pen(qcolor(outline.empty() ? fill : outline));
  pen.setWidth(width);
  pen.setJoinStyle(Qt::MiterJoin);
  cv.setPen(pen);
  cv.setBrush(qcolor(fill));
  cv.drawPolygon(rrect_outline(x1, y1, x2, y2, r));
  cv.restore();
}

PillShape pill_shape(int w, int h) { return {1, 1, w - 1, h - 1, h / 2}; }

}  // namespace zpx::gui
