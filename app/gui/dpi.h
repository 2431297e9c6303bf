// How the window meets the screen's DPI.
//
// The look is given in screen pixels, with font sizes in points that follow the screen, and a
// window scale SC = max(1, dpi / 96) that the program applies itself to the window size and the
// hero banner. Qt 6 would scale too: by default it turns 120 and 144 dpi into a device pixel
// ratio of 1.25 and 1.5 and multiplies every widget size, padding and radius by it, which on
// top of SC scales twice and turns 1-pixel lines into blurred 1.5-pixel ones. So the process
// asks Qt to round its scale factor down: up to 191 dpi the ratio stays 1, one Qt pixel is one
// screen pixel, and Qt reports the screen's DPI as the logical DPI, so point sizes still turn
// into pixels as dpi / 72 (10 points are 20 pixels at 144 dpi). At 192 dpi and more Qt scales
// by whole factors and the logical DPI falls back accordingly, so SC, taken from the logical DPI,
// does not scale a second time.
#pragma once

class QScreen;

namespace zpx::gui {

// Call before the QApplication is created.
void use_screen_pixels();

// The window scale for a logical DPI: max(1, dpi / 96), or 1 when `dpi` is not positive.
double window_scale(double dpi);

// The window scale of `screen` (1 without a screen).
double window_scale(const QScreen* screen);

}  // namespace zpx::gui
