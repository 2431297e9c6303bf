// An interrupt or termination that comes while a tool is being started, before the program
// knows the tool's process group, still ends that tool with the program.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>

#include "ai/tool_process.h"
#include "tests/ai/fake_tools.h"

extern char** environ;

namespace zpx::ai {
namespace {

// In a child process: the signal arrives inside the start, then a tool is started in a group
// of its own and made known; only then may the program end. Its pipe gets the tool's id.
[[noreturn]] void start_a_tool_through(int signal, int pipe_out) {
  std::optional<platform::EndsWithProgram> ends_with_program;
  {
    const platform::StartingTool starting;
    ::raise(signal);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    char sleep_name[] = "sleep";
    char seconds[] = "60";
    char* argv[] = {sleep_name, seconds, nullptr};
    pid_t tool = 0;
    if (::posix_spawnp(&tool, "sleep", nullptr, &attributes, argv, environ) != 0) ::_exit(3);
    if (::write(pipe_out, &tool, sizeof tool) != sizeof tool) ::_exit(4);
    ends_with_program.emplace(tool);
  }
  ::_exit(0);  // the signal was lost
}

TEST(StartingToolTest, ASignalWhileAToolStartsEndsTheProgramAndTheToolOnceItIsKnown) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    const pid_t program = ::fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
      ::close(pipe_ends[0]);
      start_a_tool_through(signal, pipe_ends[1]);
    }
    ::close(pipe_ends[1]);
    pid_t tool = 0;
    EXPECT_EQ(::read(pipe_ends[0], &tool, sizeof tool), static_cast<ssize_t>(sizeof tool))
        << signal;
    ::close(pipe_ends[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(program, &status, 0), program);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal << " " << status;
    ASSERT_GT(tool, 0) << signal;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (testing::process_alive(tool) && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_FALSE(testing::process_alive(tool)) << "the tool outlived the program, " << signal;
    if (testing::process_alive(tool)) ::kill(tool, SIGKILL);
  }
}

}  // namespace
}  // namespace zpx::ai
