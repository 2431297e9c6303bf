// The drawn header at the top of the main window.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QWidget>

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

struct HeroTexts {
  QString subtitle;
  QString hint;
};

// English only for exactly "en", Korean for anything else.
HeroTexts hero_texts(std::string_view lang);

// Draws the whole banner on `cv`, whose one unit is one screen pixel and whose DPI turns the
// fonts' points into pixels, over whatever was there, so a second call leaves one banner.
void _draw_hero(QPainter& cv, int w, int h, const QString& ver, const QImage* glyph = nullptr,
                std::string_view lang = "ko", double s = 1.0);

// A surface that redraws the banner at each size: ⌊100 × s⌋ tall, as wide as it is placed.
class HeroBanner : public QWidget {
 public:
  HeroBanner(QWidget* parent, QString ver, std::optional<QImage> glyph, std::string lang, double s);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString ver_;
  std::optional<QImage> glyph_;
  std::string lang_;
  double s_;
};

}  // namespace zpx::gui
