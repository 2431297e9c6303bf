// Times the whole headless run with --target on the shipped data, a fresh process per run, next
// to the I/O floor, and prints both medians, their ratio and the peak resident memory.
// usage: headless_vs_floor <zpx-env> <io_floor> [runs]
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_setup.h"
#include "bench/process_timing.h"

namespace fs = std::filesystem;

namespace {

using zpx::bench::median;
using zpx::bench::timed_run;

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
  const fs::path scratch = zpx::bench::scratch_folder();
  const fs::path target = scratch / "project", floor_target = scratch / "floor";
  fs::create_directories(scratch);

  const std::vector<std::string> headless = {
      program.string(), "--headless", "--platform",    "game",     "--monetized",
      "--accounts",     "--backend",  "--multiplayer", "--target", target.string()};
  // Two warm-up runs leave the documents and their backups, as every later run finds them.
  timed_run(headless);
  timed_run(headless);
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
  timed_run(floor);
  const long floor_peak = peak_child_kib();

  std::vector<double> headless_ms, floor_ms;
  for (int i = 0; i < runs; ++i) {
    floor_ms.push_back(timed_run(floor));
    headless_ms.push_back(timed_run(headless));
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
