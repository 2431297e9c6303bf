// Whole-process timings for the benchmarks: one run of a program, and the median of many.
#pragma once

#include <string>
#include <vector>

namespace zpx::bench {

// Runs `args` (the program first) with standard output discarded and returns its wall time in
// milliseconds; ends the benchmark when it cannot start or exits other than `expected_status`.
double timed_run(const std::vector<std::string>& args, int expected_status = 0);

double median(std::vector<double> values);

}  // namespace zpx::bench
