// The process helper's own promises, on system programs: the terminals and the time limit.
#include "tests/support/process.h"

#include <unistd.h>

#include <chrono>

#include <gtest/gtest.h>

namespace zpx::testing {
namespace {

const char* const kShell = "/bin/sh";

TEST(ProcessTest, APlainRunHasPipesAndEndsByItself) {
  const ProgramRun run = run_program(kShell, {"-c", "test -t 1 || echo piped; echo e >&2; exit 3"});
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.exit_status, 3);
  EXPECT_EQ(run.out, "piped\n");
  EXPECT_EQ(run.err, "e\n");
}

TEST(ProcessTest, OutputOnATerminalIsATerminalWhileErrorsStayPiped) {
  ProgramOptions options;
  options.out_on_terminal = true;
  const ProgramRun run =
      run_program(kShell, {"-c", "test -t 1 && echo tty; test -t 2 || echo piped >&2"}, options);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.out, "tty\r\n");
  EXPECT_EQ(run.err, "piped\n");
}

TEST(ProcessTest, ATerminalSessionIsTheControllingTerminalOfAllThreeStreams) {
  ProgramOptions options;
  options.terminal_session = true;
  options.time_limit = std::chrono::seconds(20);
  // /dev/tty opens only for a process with a controlling terminal.
  const ProgramRun run = run_program(
      kShell, {"-c", "test -t 0 && test -t 1 && test -t 2 && echo all >/dev/tty"}, options);
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.exit_status, 0) << run.out;
  EXPECT_EQ(run.out, "all\r\n");
}

TEST(ProcessTest, PastTheTimeLimitTheProgramAndItsGroupAreEndedWithWhatTheyWrote) {
  ProgramOptions options;
  options.time_limit = std::chrono::milliseconds(300);
  const auto start = std::chrono::steady_clock::now();
  // The child of the shell holds the streams too: only ending the group closes them.
  const ProgramRun run = run_program(kShell, {"-c", "echo begun; sleep 60 & sleep 60"}, options);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_FALSE(run.ended);
  EXPECT_EQ(run.exit_status, -1);
  EXPECT_EQ(run.out, "begun\n");
}

TEST(ProcessTest, AProgramWithinItsLimitKeepsItsStatus) {
  ProgramOptions options;
  options.time_limit = std::chrono::seconds(20);
  const ProgramRun run = run_program(kShell, {"-c", "exec >&- 2>&-; sleep 0.2; exit 4"}, options);
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.exit_status, 4);
}

TEST(ProcessTest, AnotherUserRunsWithItsOwnIdsAndNoOtherGroups) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may run a program as another user";
  ProgramOptions options;
  options.user = {{65534, 65534}};
  const ProgramRun run = run_program("/usr/bin/id", {}, options);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.out.substr(0, run.out.find(' ')), "uid=65534(nobody)");
  EXPECT_NE(run.out.find("groups=65534("), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find(",", run.out.find("groups=")), std::string::npos) << run.out;
}

}  // namespace
}  // namespace zpx::testing
