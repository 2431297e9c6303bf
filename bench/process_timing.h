// Whole-process timings for the benchmarks: one run of a program, and the median of many.
#pragma once

#include <string>
#include <vector>

namespace zpx::bench {

struct Measure {
  double ms;
  double peak_mib;  // the run's peak resident size
};

// Runs `args` (the program first) with standard output discarded, and standard error too when
// `quiet`; ends the benchmark when it cannot start or exits other than `expected_status`.
Measure measured_run(const std::vector<std::string>& args, int expected_status = 0,
                     bool quiet = false);

// The same run's wall time in milliseconds, standard error shown.
double timed_run(const std::vector<std::string>& args, int expected_status = 0);

double median(std::vector<double> values);

}  // namespace zpx::bench
