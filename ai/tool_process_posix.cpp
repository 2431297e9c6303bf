#include <sys/types.h>
#include <unistd.h>
#include <QProcess>
#include <csignal>

#include "ai/tool_process.h"

namespace zpx::ai::platform {

void prepare_child(QProcess& process) {
  // Runs in the child between fork and exec: only async-signal-safe calls. Its own group lets
  // the time limit end whatever the tool started; our ignored SIGPIPE is not passed on.
  process.setChildProcessModifier([] {
    ::setpgid(0, 0);
    ::signal(SIGPIPE, SIG_DFL);
  });
}

void kill_tree(QProcess& process) {
  const qint64 pid = process.processId();
  if (pid > 0) ::kill(-static_cast<pid_t>(pid), SIGKILL);
  process.kill();
}

std::string input_bytes(std::string_view text) { return std::string(text); }

}  // namespace zpx::ai::platform
