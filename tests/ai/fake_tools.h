// The fake AI tools of tests/ai/fakes, installed for one test: a folder of them alone on PATH
// and a control folder named by ZPX_FAKE_DIR, both put back as they were afterwards.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/test_support.h"

namespace zpx::testing {

// An environment variable set for the lifetime of the object, then restored.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

// For a FakeTools with neither tool on PATH.
inline const std::vector<std::string> kNoTools;

class FakeTools {
 public:
  // `installed`: the fakes on PATH ("codex", "claude"); none gives a PATH without either.
  explicit FakeTools(const std::vector<std::string>& installed = {"codex", "claude"});

  // The tool's answer on each stream and its exit status.
  void answer(std::string_view tool, std::string_view out, std::string_view err = "",
              int status = 0) const;
  // A control file of the tool (see the fake's header): "sleep", "spawn", "no-read", ...
  void set(std::string_view tool, std::string_view file, std::string_view content = "") const;
  // A file the tool recorded: "args", "stdin", "pid", "cwd", "grandchild.pid".
  std::string recorded(std::string_view tool, std::string_view file) const;
  bool has_recorded(std::string_view tool, std::string_view file) const;
  bool ran(std::string_view tool) const { return has_recorded(tool, "pid"); }
  // The lines "<tool> start" and "<tool> end" in the order they were written.
  std::vector<std::string> log() const;

  // An executable named `tool` in the bin folder whose interpreter does not exist.
  void install_broken(std::string_view tool) const;

  const std::filesystem::path& bin() const { return bin_; }
  const std::filesystem::path& control() const { return control_; }

 private:
  TempDir temp_;
  std::filesystem::path bin_;
  std::filesystem::path control_;
  ScopedEnv path_;
  ScopedEnv fake_dir_;
};

// The bytes of a file under tests/ai/expected/.
std::string expected_file(std::string_view name);

// True while a process with that id runs or sleeps: it exists and is no zombie.
bool process_alive(long pid);

// True while the system holds any entry for the id, a zombie's included (one not yet reaped).
bool process_exists(long pid);

}  // namespace zpx::testing
