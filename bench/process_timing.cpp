/*
 * Spawns a program, waits for it to end and returns its wall time together with the peak memory of
 * that one child. timed_run is the same run with the memory dropped, and median condenses the
 * times that callers gather. A failed start or an unexpected exit ends the whole benchmark, so no
 * caller has to handle a failed run.
 */
#include "bench/process_timing.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

extern char** environ;

namespace zpx::bench {

Measure measured_run(const std::vector<std::string>& args, int expected_status, bool quiet) {
  std::vector<char*> argv;
  // The pointers borrow from args, which outlives the spawn; the cast only satisfies posix_spawn's
  // signature.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (quiet) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    std::perror("posix_spawn");
    std::exit(1);
  }
  int status = 0;
  struct rusage usage {};
  // wait4 reports this child alone, where getrusage(RUSAGE_CHILDREN) would give the largest of all
  // children so far.
  wait4(pid, &status, 0, &usage);
  const auto end = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != expected_status) {
    std::fprintf(stderr, "%s %s: unexpected status\n", argv[0], args.back().c_str());
    std::exit(1);
  }
  // Linux gives ru_maxrss in KiB, so 20480 becomes 20.0 MiB.
  return {std::chrono::duration<double, std::milli>(end - start).count(),
          static_cast<double>(usage.ru_maxrss) / 1024.0};
}

double timed_run(const std::vector<std::string>& args, int expected_status) {
  return measured_run(args, expected_status).ms;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  // Needs at least one value. An even count averages the middle two: 1, 2, 4, 10 gives 3.
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace zpx::bench
