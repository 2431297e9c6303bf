// wine_first_frame PROGRAM.exe BARE.exe [RUNS]: under Wine on the display named by DISPLAY
// (Xvfb), the start of the packaged Windows program to its first drawn frame, next to the same
// for a bare Qt Widgets window (bare_qt_window.exe) built against the same Qt, in turns within
// one run. Uses the Wine prefix of WINEPREFIX, whose server is kept running for the whole run so
// that no start pays for it. The clock stops when the colours of the banner's band (the bare
// window's fill) show in the window's pixels; each window is then closed through its close box.
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/x_windows.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace zpx::testing::x11;

// The band's colours in a stretch of the window's upper right, tall enough for a frame that
// Wine draws itself above the inside.
bool band_drawn(Display* d, Window w) { return band_shown(d, w, 600, 20, 200, 120); }

int run(const std::vector<std::string>& command) {
  std::vector<std::string> args = command;
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One start of `program` under Wine to the first frame of its window titled `title`, in ms.
double first_frame(Display* d, const char* program, const char* title) {
  std::string wine = "wine";
  std::string path = program;
  char* args[] = {wine.data(), path.data(), nullptr};
  const auto t0 = Clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, "wine", nullptr, nullptr, args, environ) != 0) std::exit(1);
  Window w = 0;
  while (Clock::now() - t0 < std::chrono::seconds(30)) {
    if (!w) w = find_window(d, title);
    if (w && band_drawn(d, w)) break;
  }
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  if (!w) {
    std::fprintf(stderr, "wine_first_frame: no window \"%s\" from %s\n", title, program);
    std::exit(1);
  }
  ask_to_close(d, w);
  int status = 0;
  waitpid(pid, &status, 0);
  return ms;
}

void print(const char* what, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  std::printf("%-22s min %7.1f ms, median %7.1f ms, max %7.1f ms (%zu runs)\n", what, ms.front(),
              ms[ms.size() / 2], ms.back(), ms.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: wine_first_frame PROGRAM.exe BARE.exe [RUNS]\n");
    return 2;
  }
  const int runs = argc > 3 ? std::atoi(argv[3]) : 10;
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "wine_first_frame: no display\n");
    return 1;
  }
  // Wine makes and drops windows of its own all the time: one gone between the listing and the
  // look at it is no error here.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  // A persistent server, and one start of each first: the first start of a session sets up
  // the desktop and fills the caches that every later start finds.
  if (run({"wineserver", "-p"}) != 0) return 1;
  first_frame(d, argv[1], "OstrelTolbrin");
  first_frame(d, argv[2], "bare Qt window");
  std::vector<double> program;
  std::vector<double> bare;
  for (int i = 0; i < runs; ++i) {
    program.push_back(first_frame(d, argv[1], "OstrelTolbrin"));
    bare.push_back(first_frame(d, argv[2], "bare Qt window"));
  }
  print("zpx-env.exe", program);
  print("bare Qt window", bare);
  std::vector<double> program_sorted = program;
  std::vector<double> bare_sorted = bare;
  std::sort(program_sorted.begin(), program_sorted.end());
  std::sort(bare_sorted.begin(), bare_sorted.end());
  std::printf("median difference      %7.1f ms\n",
              program_sorted[program_sorted.size() / 2] - bare_sorted[bare_sorted.size() / 2]);
  run({"wineserver", "-k"});
  XCloseDisplay(d);
  return 0;
}
