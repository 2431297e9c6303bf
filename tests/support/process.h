// Runs a built program as a user would: its own process, arguments, environment and folder.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zpx::testing {

struct ProgramRun {
  int exit_status = -1;  // -1 when it did not exit normally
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
};

ProgramRun run_program(const std::filesystem::path& program, const std::vector<std::string>& args,
                       const ProgramOptions& options = {});

}  // namespace zpx::testing
