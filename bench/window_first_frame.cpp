// window_first_frame PROGRAM RUNS: the packaged program's start to its first drawn frame, on
// the display named by DISPLAY (Xvfb). The clock stops when the banner's coloured band shows in
// the window's pixels; each run is then closed through its close box. Prints min/median/max ms.
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/x_windows.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace zpx::testing::x11;

// The band's colours somewhere in the banner's right half.
bool band_drawn(Display* d, Window w) {
  XErrorHandler old = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  const bool seen = band_shown(d, w, 600, 30, 200, 40);
  XSetErrorHandler(old);
  return seen;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: window_first_frame PROGRAM [RUNS]\n");
    return 2;
  }
  const int runs = argc > 2 ? std::atoi(argv[2]) : 20;
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "window_first_frame: no display\n");
    return 1;
  }
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    char* args[] = {argv[1], nullptr};
    const auto t0 = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[1], nullptr, nullptr, args, environ) != 0) return 1;
    Window w = 0;
    while (Clock::now() - t0 < std::chrono::seconds(10)) {
      if (!w) w = find_window(d, "OstrelTolbrin");
      if (w && band_drawn(d, w)) break;
    }
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    if (getenv("ZPX_BENCH_VERBOSE"))
      std::fprintf(stderr, "run %d: %.1f ms, window %lx\n", i, ms.back(), w);
    if (w) ask_to_close(d, w);
    int status = 0;
    waitpid(pid, &status, 0);
  }
  std::sort(ms.begin(), ms.end());
  std::printf("first frame: min %.1f ms, median %.1f ms, max %.1f ms (%d runs)\n", ms.front(),
              ms[ms.size() / 2], ms.back(), runs);
  XCloseDisplay(d);
  return 0;
}
