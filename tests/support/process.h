// Runs a built program as a user would: its own process, arguments, environment and folder.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <sys/types.h>
#endif

namespace zpx::testing {

struct ProgramRun {
  int exit_status = -1;  // -1 when it did not exit normally
  bool ended = false;    // false when the time limit ended it
  std::string out;
  std::string err;
};

struct ProgramOptions {
  // Variables to set (a value) or remove (nothing) on top of the test's own environment.
  std::map<std::string, std::optional<std::string>> env;
  std::optional<std::filesystem::path> cwd;
  std::string input;
  // The largest file the program may write, in bytes: a full disk in the middle of a write.
  std::optional<long> file_size_limit;
  // A file that standard output or error goes to instead of the test (created or emptied), such
  // as /dev/null or /dev/full. POSIX only.
  std::optional<std::filesystem::path> out_file;
  std::optional<std::filesystem::path> err_file;
  // Standard output on a pseudo-terminal of the run's own instead of a pipe, so that the
  // program sees a terminal; `out` is then what the terminal showed ("\r\n" line ends). POSIX
  // only.
  bool out_on_terminal = false;
  // A new session whose controlling terminal, a pseudo-terminal of the run's own, is all three
  // streams, as in a terminal window; `out` is what it showed, `input` is not used. POSIX only.
  bool terminal_session = false;
  // How long the program may run: then it and its process group are killed, and the run ends
  // with what it wrote by then. POSIX only.
  std::optional<std::chrono::milliseconds> time_limit;
  // The user and group to run as, without supplementary groups; the test must be root. POSIX
  // only.
  std::optional<std::pair<unsigned, unsigned>> user;
};

ProgramRun run_program(const std::filesystem::path& program, const std::vector<std::string>& args,
                       const ProgramOptions& options = {});

#ifndef _WIN32
// Starts the program and returns at once with its process id, for the test to signal and reap.
// Its input and any stream without a file are the test's own; `options.input` is not used.
// Fails the test and returns -1 when it cannot be started.
pid_t start_program(const std::filesystem::path& program, const std::vector<std::string>& args,
                    const ProgramOptions& options = {});
#endif

}  // namespace zpx::testing
