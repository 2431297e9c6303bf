// Where each part of the hero banner goes: pure arithmetic on its size and scale, drawn by
// _draw_hero and tested without a painter.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include <QPoint>
#include <QRect>

namespace zpx::gui {

// One slanted line of the diagonal band.
struct BandLine {
  QPoint top;     // (x, -10)
  QPoint bottom;  // (x - slant, h + 10)
  std::string colour;
  int width;
};

// Where everything of the banner goes for a surface `w` × `h` at scale `s`.
struct HeroGeometry {
  std::array<BandLine, 22> band;
  int stipple_right;  // the stippled cover spans (0, 0)-(stipple_right, h)
  int solid_right;    // the solid cover spans (0, 0)-(solid_right, h)
  std::optional<QPoint> glyph_at;
  QPoint logo_at;      // top-left of the first word
  QPoint subtitle_at;  // top-left corners
  QPoint hint_at;
  QRect keycap;  // corners as (x1, y1)-(x2, y2): left(), top(), right(), bottom()
  int keycap_radius;
  QPoint keycap_text_centre;
};

// The banner's geometry; `glyph_width` when a glyph is drawn.
HeroGeometry hero_geometry(int w, int h, double s, std::optional<int> glyph_width = {});

// The left edge of the logotype's second word: the right edge of the first word's box, or,
// when there is no box, the first word's left edge + ⌊95 × s⌋.
int second_word_x(int first_word_x, std::optional<int> first_word_right, double s);

// The leftmost x where the band shows on the rows above `y`: the solid cover's right edge, or
// the first line's left edge on row `y` where that lies further right.
int band_left(const HeroGeometry& g, int y);

// The largest size from `pt` down in half points, to `least`, at which a text `width_at(size)`
// wide starting at `x` ends before `limit`; `least` when none does.
double fitted_size(double pt, double least, int x, int limit,
                   const std::function<int(double)>& width_at);

// Each scaled value is cut to whole pixels by itself, before it is combined with others.
int px(double v, double s);

}  // namespace zpx::gui
