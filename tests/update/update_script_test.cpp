#include "update/update_script.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/test_support.h"

namespace zpx::update {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using zpx::testing::read_file;
using zpx::testing::TempDir;
using zpx::testing::write_file;

// ---- The exact bytes.

struct WindowsRow {
  const char* name;
  std::string new_folder, program_folder, executable;
  std::string bytes;
};

void PrintTo(const WindowsRow& row, std::ostream* out) { *out << row.name; }

class WindowsScriptTest : public ::testing::TestWithParam<WindowsRow> {};

TEST_P(WindowsScriptTest, IsFourCrLfLinesWithPercentDoubled) {
  const WindowsRow& row = GetParam();
  const std::string script =
      windows_update_script(row.new_folder, row.program_folder, row.executable);
  EXPECT_EQ(script, row.bytes);
  EXPECT_FALSE(script.starts_with("\xEF\xBB\xBF"));
  std::size_t lines = 0;
  for (std::size_t i = 0; i < script.size(); ++i) {
    if (script[i] == '\n') {
      ++lines;
      EXPECT_TRUE(i > 0 && script[i - 1] == '\r') << "a line feed without CR at " << i;
    }
  }
  EXPECT_EQ(lines, 4u);
  EXPECT_TRUE(script.ends_with("\r\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, WindowsScriptTest,
    ::testing::Values(
        WindowsRow{"plain", "C:\\Temp\\zpx-update\\extract\\ZPX-env", "C:\\Apps\\ZPX-env",
                   "zpx-env.exe",
                   "@echo off\r\n"
                   "ping 127.0.0.1 -n 3 >nul\r\n"
                   "robocopy \"C:\\Temp\\zpx-update\\extract\\ZPX-env\" \"C:\\Apps\\ZPX-env\" /E "
                   "/R:5 /W:1 /NFL /NDL /NJH /NJS >nul\r\n"
                   "start \"\" \"C:\\Apps\\ZPX-env\\zpx-env.exe\"\r\n"},
        WindowsRow{
            "spaces_and_percent",
            "C:\\Users\\Kim Min\\AppData\\Local\\Temp\\zpx-update\\extract\\ZPX-env",
            "D:\\My Tools\\100% Free\\%PATH%\\ZPX-env", "zpx env %1.exe",
            "@echo off\r\n"
            "ping 127.0.0.1 -n 3 >nul\r\n"
            "robocopy \"C:\\Users\\Kim Min\\AppData\\Local\\Temp\\zpx-update\\extract\\ZPX-env\" "
            "\"D:\\My Tools\\100%% Free\\%%PATH%%\\ZPX-env\" /E /R:5 /W:1 /NFL /NDL /NJH /NJS "
            ">nul\r\n"
            "start \"\" \"D:\\My Tools\\100%% Free\\%%PATH%%\\ZPX-env\\zpx env %%1.exe\"\r\n"},
        WindowsRow{
            "korean_and_ampersand", "C:\\임시\\zpx-update\\extract\\ZPX-env",
            "C:\\R&D (새)\\ZPX-env", "zpx-env.exe",
            "@echo off\r\n"
            "ping 127.0.0.1 -n 3 >nul\r\n"
            "robocopy \"C:\\임시\\zpx-update\\extract\\ZPX-env\" \"C:\\R&D (새)\\ZPX-env\" /E "
            "/R:5 /W:1 /NFL /NDL /NJH /NJS >nul\r\n"
            "start \"\" \"C:\\R&D (새)\\ZPX-env\\zpx-env.exe\"\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

struct PosixRow {
  const char* name;
  std::string new_folder, program_folder, executable;
  std::string bytes;
};

void PrintTo(const PosixRow& row, std::ostream* out) { *out << row.name; }

class PosixScriptTest : public ::testing::TestWithParam<PosixRow> {};

TEST_P(PosixScriptTest, QuotesEveryPath) {
  const PosixRow& row = GetParam();
  EXPECT_EQ(posix_update_script(row.new_folder, row.program_folder, row.executable), row.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PosixScriptTest,
    ::testing::Values(
        PosixRow{"plain", "/tmp/zpx-update/extract/ZPX-env", "/opt/ZPX-env", "zpx-env",
                 "#!/bin/sh\n"
                 "sleep 2\n"
                 "cp -R -f -p -- '/tmp/zpx-update/extract/ZPX-env/.' '/opt/ZPX-env'\n"
                 "'/opt/ZPX-env/zpx-env' </dev/null >/dev/null 2>&1 &\n"},
        PosixRow{"spaces_quotes_dollar_backquotes", "/tmp/a b/it's/ZPX-env",
                 "/home/u/$HOME `id` \"q\" $(reboot)/ZPX-env", "zpx 'env'",
                 "#!/bin/sh\n"
                 "sleep 2\n"
                 "cp -R -f -p -- '/tmp/a b/it'\\''s/ZPX-env/.' "
                 "'/home/u/$HOME `id` \"q\" $(reboot)/ZPX-env'\n"
                 "'/home/u/$HOME `id` \"q\" $(reboot)/ZPX-env/zpx '\\''env'\\''' </dev/null "
                 ">/dev/null 2>&1 &\n"},
        PosixRow{"newline_and_dash", "-n/x\ny", "/-e\n;rm -rf /", "-zpx",
                 "#!/bin/sh\n"
                 "sleep 2\n"
                 "cp -R -f -p -- '-n/x\ny/.' '/-e\n;rm -rf /'\n"
                 "'/-e\n;rm -rf //-zpx' </dev/null >/dev/null 2>&1 &\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The script run as it is started: detached, in its own session, inheriting nothing.

bool wait_for(const fs::path& file, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!fs::exists(file)) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(50ms);
  }
  // Written by `cat ... >` in one go; a moment for it to end.
  std::this_thread::sleep_for(100ms);
  return true;
}

TEST(LaunchUpdateScriptTest, CopiesOverTheProgramFolderAndStartsItWhateverThePathsHold) {
  const TempDir scratch;
  const std::string hostile = "a b 'q' \"d\" $(touch pwned) `touch pwned2` $HOME %x%";
  const fs::path new_folder = scratch / (hostile + " new") / "ZPX-env";
  const fs::path program = scratch / (hostile + " app") / "ZPX-env";
  const fs::path marker = scratch / "marker";
  const std::string executable = "zpx 'env' $x";
  // The new program reports its session, its descriptors and that it ran.
  write_file(new_folder / executable,
             "#!/bin/sh\n"
             "{ echo started; cut -d' ' -f6 /proc/$$/stat; ls /proc/self/fd; } > '" +
                 (scratch / "marker.tmp").string() + "'\nmv '" + (scratch / "marker.tmp").string() +
                 "' '" + marker.string() + "'\n");
  fs::permissions(new_folder / executable, fs::perms::owner_all);
  write_file(new_folder / "config/roles.json", "new roles");
  fs::create_directories(new_folder / "empty");
  write_file(program / executable, "old");
  write_file(program / "config/roles.json", "old roles");
  write_file(program / "kept.txt", "the package does not hold this");
  const fs::path script = scratch / "zpx-update.sh";
  write_file(script, update_script(new_folder, program, executable));

  // A descriptor that a careless start would hand on: the pipe's end stays open in the script
  // and its read end here would not see the end of the stream.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);  // without CLOEXEC on purpose
  const auto started = std::chrono::steady_clock::now();
  launch_update_script(script);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 1s) << "it waited for the script";
  close(fds[1]);
  pollfd end_of_stream{fds[0], POLLIN, 0};
  ASSERT_EQ(poll(&end_of_stream, 1, 1000), 1) << "the script holds our descriptor";
  char byte;
  EXPECT_EQ(read(fds[0], &byte, 1), 0);
  close(fds[0]);

  ASSERT_TRUE(wait_for(marker, 15s)) << "the new program did not start";
  const std::vector<std::string> report = zpx::testing::lines_of(read_file(marker));
  ASSERT_GE(report.size(), 2u);
  EXPECT_EQ(report[0], "started");
  EXPECT_NE(std::stol(report[1]), static_cast<long>(getsid(0))) << "same session as the test";
  // 0, 1 and 2, and the one that ls opens to read the list: nothing of ours.
  for (std::size_t i = 2; i < report.size(); ++i) EXPECT_LE(std::stoi(report[i]), 3) << report[i];
  EXPECT_EQ(read_file(program / "config/roles.json"), "new roles");
  EXPECT_EQ(read_file(program / "kept.txt"), "the package does not hold this");
  EXPECT_TRUE(fs::is_directory(program / "empty"));
  EXPECT_FALSE(fs::exists("pwned") || fs::exists("pwned2") || fs::exists(scratch / "pwned"));
}

TEST(UpdateScriptTest, IsThePosixScriptHere) {
  EXPECT_EQ(update_script_name(), "zpx-update.sh");
  EXPECT_EQ(update_script("/t/new", "/a b", "zpx-env"),
            posix_update_script("/t/new", "/a b", "zpx-env"));
}

}  // namespace
}  // namespace zpx::update
