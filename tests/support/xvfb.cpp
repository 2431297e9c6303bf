#include "tests/support/xvfb.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace zpx::testing {

Xvfb::Xvfb(int dpi) {
  // A number of this process's own, so parallel tests do not meet.
  for (int n = 200 + getpid() % 500; n < 1200 && pid_ == 0; n += 7) {
    const std::filesystem::path socket = "/tmp/.X11-unix/X" + std::to_string(n);
    const std::filesystem::path lock = "/tmp/.X" + std::to_string(n) + "-lock";
    if (std::filesystem::exists(socket) || std::filesystem::exists(lock)) continue;
    std::vector<std::string> args = {
        "Xvfb", ":" + std::to_string(n), "-screen",   "0",  "1600x1400x24",
        "-dpi", std::to_string(dpi),     "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) break;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(socket) && std::chrono::steady_clock::now() < give_up) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (std::filesystem::exists(socket)) {
      pid_ = pid;
      display_ = ":" + std::to_string(n);
    } else {
      ::kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  EXPECT_NE(pid_, 0) << "Xvfb did not start";
}

Xvfb::~Xvfb() {
  if (pid_ == 0) return;
  ::kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

}  // namespace zpx::testing
