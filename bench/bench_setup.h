// The setup of the benchmarks that run the packaged program: their command line
// `<bench> <zpx-env> [runs]`, and a scratch folder of the run's own.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace zpx::bench {

// The program named first, made absolute; without one the benchmark ends with its usage line
// and status 2.
inline std::filesystem::path program_argument(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <zpx-env> [runs]\n", argv[0]);
    std::exit(2);
  }
  return std::filesystem::absolute(argv[1]);
}

// The number of runs named after the program, else `default_runs`.
inline int runs_argument(int argc, char** argv, int default_runs) {
  return argc > 2 ? std::atoi(argv[2]) : default_runs;
}

// A folder beneath the temporary folder that no other run uses; not made here.
inline std::filesystem::path scratch_folder() {
  return std::filesystem::temp_directory_path() / ("zpx-bench-" + std::to_string(getpid()));
}

}  // namespace zpx::bench
