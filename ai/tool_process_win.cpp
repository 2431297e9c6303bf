#include <windows.h>

#include <QProcess>

#include "ai/tool_process.h"

namespace zpx::ai::platform {

void prepare_child(QProcess& process) {
  process.setCreateProcessArgumentsModifier(
      [](QProcess::CreateProcessArguments* arguments) { arguments->flags |= CREATE_NO_WINDOW; });
}

// Only the tool itself: what it started on its own is left to end by itself.
void kill_tree(QProcess& process) { process.kill(); }

// Not done on Windows: ending the tool with the program would need a job object around it.
EndsWithProgram::EndsWithProgram(const QProcess&) : id_(0) {}
EndsWithProgram::~EndsWithProgram() = default;

// The tools' processes are not tracked here; a closing window leaves them to their time limit.
void end_running_tools() {}

std::string input_bytes(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace zpx::ai::platform
