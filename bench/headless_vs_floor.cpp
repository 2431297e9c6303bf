// Times the whole headless run with --target on the shipped data, a fresh process per run, next
// to the I/O floor, and prints both medians, their ratio and the peak resident memory.
// usage: headless_vs_floor <zpx-env> <io_floor> [runs]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;
namespace fs = std::filesystem;

namespace {

double run_once(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    std::perror("posix_spawn");
    std::exit(1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const auto end = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", argv[0]);
    std::exit(1);
  }
  return std::chrono::duration<double, std::milli>(end - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

long peak_child_kib() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <zpx-env> <io_floor> [runs]\n", argv[0]);
    return 2;
  }
  const fs::path program = fs::absolute(argv[1]);
  const fs::path floor_program = fs::absolute(argv[2]);
  const int runs = argc > 3 ? std::atoi(argv[3]) : 50;
  const fs::path base = program.parent_path();
  const fs::path scratch = fs::temp_directory_path() / ("zpx-bench-" + std::to_string(getpid()));
  const fs::path target = scratch / "project", floor_target = scratch / "floor";
  fs::create_directories(scratch);

  const std::vector<std::string> headless = {
      program.string(), "--headless", "--platform",    "game",     "--monetized",
      "--accounts",     "--backend",  "--multiplayer", "--target", target.string()};
  // Two warm-up runs leave the documents and their backups, as every later run finds them.
  run_once(headless);
  run_once(headless);
  std::vector<std::string> floor = {floor_program.string(), floor_target.string()};
  for (const char* name : {"CLAUDE.md", ".claude/settings.json", "ZPX_SETUP.md"}) {
    floor.push_back(std::to_string(fs::file_size(target / name)));
    floor.push_back(std::to_string(fs::file_size(target / (std::string(name) + ".bak"))));
  }
  floor.push_back("--");
  for (const char* data : {"config/roles.json", "config/rules.yaml", "config/settings-atoms.yaml",
                           "config/rules_i18n.yaml", "40_Skills/registry.yaml"}) {
    floor.push_back((base / data).string());
  }
  run_once(floor);
  const long floor_peak = peak_child_kib();

  std::vector<double> headless_ms, floor_ms;
  for (int i = 0; i < runs; ++i) {
    floor_ms.push_back(run_once(floor));
    headless_ms.push_back(run_once(headless));
  }
  const long peak = peak_child_kib();
  fs::remove_all(scratch);

  const double h = median(headless_ms), f = median(floor_ms);
  std::printf("runs: %d\n", runs);
  std::printf("headless run median: %.3f ms\n", h);
  std::printf("I/O floor median:    %.3f ms\n", f);
  std::printf("ratio:               %.2f\n", h / f);
  std::printf("peak resident:       %ld KiB (floor %ld KiB)\n", peak, floor_peak);
  return 0;
}
