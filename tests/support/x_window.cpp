// zpx-x-window: what a user does to windows that tests cannot do from inside the program.
//
//   zpx-x-window titles         the titles of the shown top-level windows, one per line
//   zpx-x-window close TITLE    asks each window of that title to close, as its close box does
//
// Works on the display named by DISPLAY; exits 1 when it cannot be opened, 3 when no window
// has the title.

#include <clocale>
#include <cstdio>
#include <string>

#include "tests/support/x_windows.h"

using namespace zpx::testing::x11;

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "C.UTF-8");
  if (argc < 2) {
    std::fprintf(stderr, "usage: zpx-x-window titles | close TITLE\n");
    return 2;
  }
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return 1;
  // A window may be destroyed between the listing and the call that reads or closes it (a
  // dialog going away): Xlib's default handler would end the tool with status 1 for that.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  const std::string command = argv[1];
  int found = 0;
  for (Window w : shown_windows(d)) {
    const std::string title = title_of(d, w);
    if (command == "titles") {
      std::printf("%s\n", title.c_str());
      ++found;
    } else if (command == "close" && argc > 2 && title == argv[2]) {
      ask_to_close(d, w);
      ++found;
    }
  }
  XSync(d, False);
  XCloseDisplay(d);
  return found > 0 || command == "titles" ? 0 : 3;
}
