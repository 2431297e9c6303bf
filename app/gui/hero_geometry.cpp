#include "app/gui/hero_geometry.h"

#include <algorithm>
#include <cmath>

#include "app/gui/colour.h"
#include "app/gui/palette.h"

namespace zpx::gui {
namespace {

constexpr int LINES = 22;

}  // namespace

int px(double v, double s) { return static_cast<int>(std::floor(v * s)); }

HeroGeometry hero_geometry(int w, int h, double s, std::optional<int> glyph_width) {
  HeroGeometry g{};
  const int x0 = w - px(320, s);
  for (int i = 0; i < LINES; ++i) {
    const int x = x0 + static_cast<int>(std::floor(static_cast<double>(i * 18) * s));
    g.band[static_cast<std::size_t>(i)] = {QPoint(x, -10), QPoint(x - px(140, s), h + 10),
                                           _lerp(RC.accent, RC.accent2, i / 21.0), px(7, s)};
  }
  g.stipple_right = static_cast<int>(std::floor(w * 0.62));
  g.solid_right = static_cast<int>(std::floor(w * 0.48));
  int tx = px(2, s);
  if (glyph_width) {
    g.glyph_at = QPoint(tx, px(12, s));
    tx += *glyph_width + px(10, s);
  }
  g.logo_at = QPoint(tx, px(14, s));
  g.subtitle_at = QPoint(px(2, s), px(52, s));
  g.hint_at = QPoint(px(2, s), px(72, s));
  const int kw = px(64, s);
  g.keycap = QRect(QPoint(w - kw, px(6, s)), QPoint(w - px(4, s), px(28, s)));
  g.keycap_radius = px(6, s);
  g.keycap_text_centre = QPoint(w - kw / 2 - px(2, s), px(17, s));
  return g;
}

int second_word_x(int first_word_x, std::optional<int> first_word_right, double s) {
  return first_word_right.value_or(first_word_x + px(95, s));
}

int band_left(const HeroGeometry& g, int y) {
  const BandLine& first = g.band[0];
  const double f = static_cast<double>(y - first.top.y()) / (first.bottom.y() - first.top.y());
  const double centre = first.top.x() + (first.bottom.x() - first.top.x()) * f;
  return std::max(g.solid_right, static_cast<int>(std::floor(centre - first.width / 2.0)));
}

double fitted_size(double pt, double least, int x, int limit,
                   const std::function<int(double)>& width_at) {
  for (double size = pt; size > least; size -= 0.5) {
    if (x + width_at(size) < limit) return size;
  }
  return least;
}

}  // namespace zpx::gui
