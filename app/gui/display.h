// The platform's side of the window's start.
#pragma once

#include <optional>
#include <string>

namespace zpx::gui::platform {

// Windows: per-monitor DPI awareness, or the system-wide kind where that call is missing;
// nothing elsewhere. Result codes are not looked at.
void make_dpi_aware();

// Windows: Qt's platform plugin draws text with FreeType, as on Linux, unless QT_QPA_PLATFORM
// says otherwise (GDI's engine, Qt's default there, crashes on colour bitmap fonts such as Noto
// Color Emoji); nothing elsewhere. Called before the application object is made.
void choose_font_engine();

// Why no window can be shown here, or nothing: on Linux, neither DISPLAY nor WAYLAND_DISPLAY
// is set and Qt is not told to draw without a screen.
std::optional<std::string> missing_display();

}  // namespace zpx::gui::platform
