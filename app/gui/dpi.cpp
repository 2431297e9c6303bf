#include "app/gui/dpi.h"

#include <algorithm>

#include <QGuiApplication>
#include <QScreen>

namespace zpx::gui {

void use_screen_pixels() {
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Floor);
}

double window_scale(double dpi) { return dpi > 0 ? std::max(1.0, dpi / 96.0) : 1.0; }

double window_scale(const QScreen* screen) {
  return screen ? window_scale(screen->logicalDotsPerInch()) : 1.0;
}

}  // namespace zpx::gui
