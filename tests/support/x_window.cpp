// zpx-x-window: what a user does to windows that tests cannot do from inside the program.
//
//   zpx-x-window titles         the titles of the shown top-level windows, one per line
//   zpx-x-window close TITLE    asks each window of that title to close, as its close box does
//
// Works on the display named by DISPLAY; exits 1 when it cannot be opened, 3 when no window
// has the title.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string title_of(Display* d, Window w) {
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

std::vector<Window> shown_windows(Display* d) {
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

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "C.UTF-8");
  if (argc < 2) {
    std::fprintf(stderr, "usage: zpx-x-window titles | close TITLE\n");
    return 2;
  }
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return 1;
  const std::string command = argv[1];
  int found = 0;
  for (Window w : shown_windows(d)) {
    const std::string title = title_of(d, w);
    if (command == "titles") {
      std::printf("%s\n", title.c_str());
      ++found;
    } else if (command == "close" && argc > 2 && title == argv[2]) {
      XEvent e;
      std::memset(&e, 0, sizeof e);
      e.xclient.type = ClientMessage;
      e.xclient.window = w;
      e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
      e.xclient.format = 32;
      e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
      e.xclient.data.l[1] = CurrentTime;
      XSendEvent(d, w, False, NoEventMask, &e);
      ++found;
    }
  }
  XSync(d, False);
  XCloseDisplay(d);
  return found > 0 || command == "titles" ? 0 : 3;
}
