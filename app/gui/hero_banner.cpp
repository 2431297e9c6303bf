#include "app/gui/hero_banner.h"

#include <algorithm>
#include <cmath>

#include <QFontMetrics>

#include "app/gui/colour.h"
#include "app/gui/font.h"
#include "app/gui/palette.h"
#include "app/gui/rounded_shape.h"

namespace zpx::gui {
namespace {

const HeroTexts& korean() {
  static const HeroTexts t{
      QStringLiteral("프로젝트를 설명하면 개발환경이 통째로"),
      QStringLiteral("한 줄 적으면 → AI가 직종·규칙·환경(CLAUDE.md)을 폴더에 세팅")};
  return t;
}

const HeroTexts& english() {
  static const HeroTexts t{
      QStringLiteral("Describe your project, get the whole dev environment"),
      QStringLiteral(
          "One line → AI compiles roles, rules and the env (CLAUDE.md) into your folder")};
  return t;
}

// Top-left anchored text: the line box's top at `at.y()`.
void text_at(QPainter& cv, QPoint at, const QString& text, const QFont& font, Colour colour) {
  cv.setFont(font);
  cv.setPen(qcolor(colour));
  const QFontMetrics fm(font, cv.device());
  cv.drawText(QPoint(at.x(), at.y() + fm.ascent()), text);
}

}  // namespace

HeroTexts hero_texts(std::string_view lang) { return lang == "en" ? english() : korean(); }

void _draw_hero(QPainter& cv, int w, int h, const QString& ver, const QImage* glyph,
                std::string_view lang, double s) {
  cv.save();
  cv.setRenderHint(QPainter::Antialiasing, false);
  const HeroGeometry g =
      hero_geometry(w, h, s, glyph ? std::optional<int>(glyph->width()) : std::nullopt);
  const QColor canvas = qcolor(RC.canvas);
  cv.fillRect(QRect(0, 0, w, h), canvas);
  for (const BandLine& line : g.band) {
    QPen pen(qcolor(line.colour));
    pen.setWidth(line.width);
    pen.setCapStyle(Qt::FlatCap);
    cv.setPen(pen);
    cv.drawLine(line.top, line.bottom);
  }
  // The brush pattern starts at the surface's origin, as the "gray50" stipple does.
  cv.setBrushOrigin(0, 0);
  cv.fillRect(QRect(0, 0, g.stipple_right, h), QBrush(canvas, Qt::Dense4Pattern));
  cv.fillRect(QRect(0, 0, g.solid_right, h), canvas);
  if (glyph && g.glyph_at) cv.drawImage(*g.glyph_at, *glyph);

  const QFont logo = ui_font(23, true);
  const QString first = QStringLiteral("Ostrel");
  text_at(cv, g.logo_at, first, logo, RC.ink);
  const int first_right = g.logo_at.x() + QFontMetrics(logo, cv.device()).horizontalAdvance(first);
  text_at(cv, QPoint(second_word_x(g.logo_at.x(), first_right, s), g.logo_at.y()),
          QStringLiteral("Tolbrin"), logo, RC.accent);

  // A text longer than the room left of the band (the English hint) comes out a little smaller
  // rather than running onto the stripes; one that fits keeps its size.
  const auto clear_of_band = [&](const QString& text, QPoint at, double pt, bool bold) {
    const int bottom = at.y() + QFontMetrics(ui_font(pt, bold), cv.device()).height();
    const double size = fitted_size(pt, 7, at.x(), band_left(g, bottom) - px(6, s), [&](double z) {
      return QFontMetrics(ui_font(z, bold), cv.device()).horizontalAdvance(text);
    });
    return ui_font(size, bold);
  };
  const HeroTexts& texts = hero_texts(lang);
  text_at(cv, g.subtitle_at, texts.subtitle, clear_of_band(texts.subtitle, g.subtitle_at, 12, true),
          RC.body);
  text_at(cv, g.hint_at, texts.hint, clear_of_band(texts.hint, g.hint_at, 10, false), RC.mute);

  const QRect& k = g.keycap;
  _rrect(cv, k.left(), k.top(), k.right(), k.bottom(), g.keycap_radius, RC.elevated, RC.hairline,
         1);
  const QFont cap = ui_font(9, true);
  const QFontMetrics fm(cap, cv.device());
  const QString label = QStringLiteral("v") + ver;
  const QPoint c = g.keycap_text_centre;
  cv.setFont(cap);
  cv.setPen(qcolor(RC.body));
  cv.drawText(
      QPoint(c.x() - fm.horizontalAdvance(label) / 2, c.y() - fm.height() / 2 + fm.ascent()),
      label);
  cv.restore();
}

HeroBanner::HeroBanner(QWidget* parent, QString ver, std::optional<QImage> glyph, std::string lang,
                       double s)
    : QWidget(parent),
      ver_(std::move(ver)),
      glyph_(std::move(glyph)),
      lang_(std::move(lang)),
      s_(s) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
  setFixedHeight(static_cast<int>(std::floor(100 * s)));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void HeroBanner::paintEvent(QPaintEvent*) {
  QPainter p(this);
  _draw_hero(p, width(), height(), ver_, glyph_ ? &*glyph_ : nullptr, lang_, s_);
}

}  // namespace zpx::gui
