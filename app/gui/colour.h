// Colour arithmetic on palette colours.
#pragma once

#include <array>
#include <string>

#include <QColor>

#include "app/gui/palette.h"

namespace zpx::gui {

// Red, green and blue, 0-255, of "#rrggbb". Unchecked: callers pass palette colours only.
std::array<int, 3> _hx(Colour c);

// `c1` blended towards `c2` by `t` (0 to 1), each channel rounded half to even, as "#rrggbb"
// in lower case.
std::string _lerp(Colour c1, Colour c2, double t);

// The Qt colour of a palette colour.
QColor qcolor(Colour c);

}  // namespace zpx::gui
