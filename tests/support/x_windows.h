// The top-level windows of an X display as a user meets them: by title, and closed through
// their close box. Header-only, for the test tool and the window benchmark alike.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/band_colour.h"

namespace zpx::testing::x11 {

// The window's title as UTF-8, or empty.
inline std::string title_of(Display* d, Window w) {
  XTextProperty prop;
  if (XGetWMName(d, w, &prop) == 0 || prop.value == nullptr) return {};
  char** list = nullptr;
  int count = 0;
  std::string title;
  if (Xutf8TextPropertyToTextList(d, &prop, &list, &count) >= Success && count > 0 && list) {
    title = list[0];
  }
  if (list) XFreeStringList(list);
  XFree(prop.value);
  return title;
}

// The top-level windows that are on screen now.
inline std::vector<Window> shown_windows(Display* d) {
  Window root_return = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int n = 0;
  std::vector<Window> out;
  if (XQueryTree(d, DefaultRootWindow(d), &root_return, &parent, &children, &n) == 0) return out;
  for (unsigned int i = 0; i < n; ++i) {
    XWindowAttributes a;
    if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable) {
      out.push_back(children[i]);
    }
  }
  if (children) XFree(children);
  return out;
}

// The first shown window of that title, or 0.
inline Window find_window(Display* d, const std::string& title) {
  for (Window w : shown_windows(d)) {
    if (title_of(d, w) == title) return w;
  }
  return 0;
}

// Asks the window to close, as its close box does (WM_DELETE_WINDOW).
inline void ask_to_close(Display* d, Window w) {
  XEvent e;
  std::memset(&e, 0, sizeof e);
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, False, NoEventMask, &e);
  XFlush(d);
}

// Whether the band's colours show somewhere in that rectangle of the window (every second pixel
// of every second row looked at); false when it cannot be read.
inline bool band_shown(Display* d, Window w, int x, int y, unsigned width, unsigned height) {
  XImage* img = XGetImage(d, w, x, y, width, height, AllPlanes, ZPixmap);
  if (!img) return false;
  bool seen = false;
  for (int row = 0; row < img->height && !seen; row += 2) {
    for (int column = 0; column < img->width && !seen; column += 2) {
      seen = is_band_colour(static_cast<std::uint32_t>(XGetPixel(img, column, row)));
    }
  }
  XDestroyImage(img);
  return seen;
}

}  // namespace zpx::testing::x11
