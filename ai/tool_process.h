// One child process as the tool runner needs it, on Qt Core's QProcess: started by full path
// without a shell, input written and closed, both outputs read at once, bounded in time.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/run_settings.h"

class QProcess;

namespace zpx::ai {

// What the program wrote, as raw bytes.
struct ProcessOutput {
  std::string out;
  std::string err;
};

// Runs `program` with `args` and `input` on its standard input until it ends; the exit status
// is not looked at. Nothing when it cannot be started, when an error escapes, or when
// `settings.time_limit` passes: then it is killed with everything it started and reaped.
// `tool` names the run to `settings.observer`.
std::optional<ProcessOutput> run_process(const std::string& program,
                                         const std::vector<std::string>& args,
                                         std::string_view input, std::string_view tool,
                                         const RunSettings& settings);

// Platform parts, in tool_process_posix.cpp and tool_process_win.cpp.
namespace platform {

// Before start: on POSIX the child gets its own process group and the default SIGPIPE; on
// Windows it is created with CREATE_NO_WINDOW.
void prepare_child(QProcess& process);

// Ends the started child and every process in its group (POSIX); the child alone on Windows.
void kill_tree(QProcess& process);

// While it lives, an interrupt or termination of the program also ends the started child and
// its group (POSIX), so that a tool is not left running after the user gave up on it.
class EndsWithProgram {
 public:
  explicit EndsWithProgram(const QProcess& process);
  ~EndsWithProgram();
  EndsWithProgram(const EndsWithProgram&) = delete;
  EndsWithProgram& operator=(const EndsWithProgram&) = delete;

 private:
  long id_;
};

// Ends every tool that runs now, with what it started (POSIX); for a program that is about to
// end without waiting for its tool threads. Nothing on Windows.
void end_running_tools();

// The prompt's bytes as they go to the child: text mode, so CR LF per line break on Windows.
std::string input_bytes(std::string_view text);

}  // namespace platform
}  // namespace zpx::ai
