// The drawn header at the top of the main window.
#pragma once

#include <optional>
#include <string>

#include <QImage>
#include <QPainter>
#include <QString>
#include <QWidget>

#include "app/gui/hero_geometry.h"

namespace zpx::gui {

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
