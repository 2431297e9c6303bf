#include "app/gui/colour.h"

#include <cmath>
#include <cstdio>

namespace zpx::gui {
namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

}  // namespace

std::array<int, 3> _hx(Colour c) {
  std::array<int, 3> rgb{};
  for (std::size_t i = 0; i < 3; ++i) {
    rgb[i] = hex_digit(c[1 + 2 * i]) * 16 + hex_digit(c[2 + 2 * i]);
  }
  return rgb;
}

std::string _lerp(Colour c1, Colour c2, double t) {
  const auto a = _hx(c1);
  const auto b = _hx(c2);
  std::string out = "#";
  for (std::size_t i = 0; i < 3; ++i) {
    // nearbyint rounds half to even under the default rounding mode.
    const int v = static_cast<int>(std::nearbyint(a[i] + (b[i] - a[i]) * t));
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned>(v));
    out += pair;
  }
  return out;
}

QColor qcolor(Colour c) {
  const auto rgb = _hx(c);
  return QColor(rgb[0], rgb[1], rgb[2]);
}

}  // namespace zpx::gui
