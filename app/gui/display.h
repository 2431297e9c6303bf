// The platform's side of the window's start.
#pragma once

#include <optional>
#include <string>

class QLineEdit;

namespace zpx::gui::platform {

// Windows: per-monitor DPI awareness, or the system-wide kind where that call is missing;
// nothing elsewhere. Result codes are not looked at.
void make_dpi_aware();

// Windows: Qt's platform plugin draws text with FreeType, as on Linux, unless QT_QPA_PLATFORM
// says otherwise (GDI's engine, Qt's default there, crashes on colour bitmap fonts such as Noto
// Color Emoji); nothing elsewhere. Called before the application object is made.
void choose_font_engine();

// Whether the process ends as soon as the window has closed, without taking the toolkit down:
// on Windows that teardown can hang the process (seen under Wine, also after an update, whose
// script then waits for the old program to end); nowhere else.
bool ends_without_teardown();

// Ends the process at once with `code`, output already flushed: no destructor, exit handler or
// library's detach code runs (on Windows such code can hang after a window has closed).
[[noreturn]] void end_process(int code);

// Windows: when the installer's entry under installed apps names this program's folder, its
// version becomes this program's, so that an update the program made itself keeps it true;
// nothing elsewhere.
void keep_installed_entry_current();

// Windows: the entry keeps the system's font and gets the colour emoji font as its second
// family (an emoji after Hangul takes the Hangul run's fallback fonts, which hold no emoji font
// there, and was an empty box); nothing elsewhere, where the font configuration finds it.
void with_emoji_family(QLineEdit* entry);

// Linux: gives the pages of freed memory back to the system, once the start's passing work
// (the data of the first preview) is done; nothing elsewhere.
void return_free_memory();

// Why no window can be shown here, or nothing: on Linux, neither DISPLAY nor WAYLAND_DISPLAY
// is set and Qt is not told to draw without a screen.
std::optional<std::string> missing_display();

}  // namespace zpx::gui::platform
