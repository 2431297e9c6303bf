#include <cstdlib>
#include <string_view>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/gui/display.h"

namespace zpx::gui::platform {
namespace {

bool set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// Qt's platforms that draw into memory or onto the console, not onto a display server.
bool needs_no_display_server(std::string_view platform) {
  const std::string_view name = platform.substr(0, platform.find(':'));
  for (std::string_view own : {"offscreen", "minimal", "vnc", "linuxfb", "eglfs", "vkkhrdisplay"}) {
    if (name == own) return true;
  }
  return false;
}

}  // namespace

void make_dpi_aware() {}

void choose_font_engine() {}

std::optional<std::string> missing_display() {
#if defined(__APPLE__)
  return std::nullopt;
#else
  if (set("DISPLAY") || set("WAYLAND_DISPLAY")) return std::nullopt;
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform != nullptr && needs_no_display_server(platform)) return std::nullopt;
  return std::string(
      "no display found (DISPLAY and WAYLAND_DISPLAY are not set); --headless runs without one");
#endif
}

void keep_installed_entry_current() {}

void return_free_memory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

void with_emoji_family(QLineEdit*) {}

bool ends_without_teardown() { return false; }

void end_process(int code) { std::_Exit(code); }

}  // namespace zpx::gui::platform
