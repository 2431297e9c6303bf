#include <sys/types.h>
#include <unistd.h>
#include <QProcess>
#include <array>
#include <atomic>
#include <csignal>
#include <mutex>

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

namespace {

// The process groups of the tools running now; at most two run at once, room is spare.
std::array<std::atomic<pid_t>, 16> g_groups{};
constexpr std::array<int, 3> kEndingSignals = {SIGINT, SIGTERM, SIGHUP};
std::array<struct sigaction, 3> g_previous{};

// Async-signal-safe: atomics that are lock-free, kill, sigaction and raise.
void end_groups_then_go_on(int signal) {
  for (auto& group : g_groups) {
    const pid_t id = group.load();
    if (id > 0) ::kill(-id, SIGKILL);
  }
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    if (kEndingSignals[i] == signal) ::sigaction(signal, &g_previous[i], nullptr);
  }
  ::raise(signal);
}

void install_handlers_once() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_handler = end_groups_then_go_on;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
      ::sigaction(kEndingSignals[i], nullptr, &g_previous[i]);
      // A signal the program ignores stays ignored.
      if (g_previous[i].sa_handler == SIG_IGN) continue;
      ::sigaction(kEndingSignals[i], &action, nullptr);
    }
  });
}

}  // namespace

EndsWithProgram::EndsWithProgram(const QProcess& process) : id_(0) {
  static_assert(std::atomic<pid_t>::is_always_lock_free);
  const pid_t id = static_cast<pid_t>(process.processId());
  if (id <= 0) return;
  install_handlers_once();
  for (auto& group : g_groups) {
    pid_t empty = 0;
    if (group.compare_exchange_strong(empty, id)) {
      id_ = id;
      return;
    }
  }
}

EndsWithProgram::~EndsWithProgram() {
  if (id_ == 0) return;
  for (auto& group : g_groups) {
    pid_t mine = static_cast<pid_t>(id_);
    if (group.compare_exchange_strong(mine, 0)) return;
  }
}

void end_running_tools() {
  for (auto& group : g_groups) {
    const pid_t id = group.load();
    if (id > 0) ::kill(-id, SIGKILL);
  }
}

std::string input_bytes(std::string_view text) { return std::string(text); }

}  // namespace zpx::ai::platform
