// The Windows calls of the self-update, which the Windows build does not have yet: run here
// under Wine, so that they are more than written. Wine's robocopy copies nothing and answers 16,
// so the swap below is the script's own fallback, xcopy: what is shown is how the folders reach
// cmd and the copy tool, not robocopy's copy.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <thread>

#include "tests/support/test_support.h"
#include "update/update_script.h"

namespace zpx {
namespace {

namespace fs = std::filesystem;
using zpx::testing::read_file;
using zpx::testing::TempDir;
using zpx::testing::write_file;

fs::path path_of(const std::string& utf8_text) {
  return fs::path(std::u8string(utf8_text.begin(), utf8_text.end()));
}

// The start of the update script as the program leaves the swap to cmd: by cmd's own path,
// detached and without a window, from a folder whose name holds Hangul, spaces and
// parentheses. The swap itself cannot run here: Wine's robocopy is a stub.
TEST(UpdateScriptTest, IsStartedDetachedByCmdFromAnyFolder) {
  TempDir dir;
  const fs::path folder = dir.path() / path_of("업데이트 (x86) 준비");
  const fs::path script = folder / update::update_script_name();
  EXPECT_EQ(script.filename(), "zpx-update.bat");
  write_file(script, "@echo off\r\ncd /d \"%~dp0\"\r\necho started> started.txt\r\n");
  update::launch_update_script(script, {});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!fs::exists(folder / "started.txt") && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(fs::exists(folder / "started.txt")) << "cmd did not run the script";
  EXPECT_EQ(read_file(folder / "started.txt"), "started\r\n");
}

bool wait_for(const fs::path& file) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!fs::exists(file) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return fs::exists(file);
}

std::string utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// cmd reads a batch file in the console's code page; the script is ASCII and finds the folders
// in its environment, where they stay UTF-16 and where cmd never reads %, ^, & or parentheses.
TEST(UpdateScriptTest, SwapsFoldersWithHangulSpacesPercentAmpersandAndParentheses) {
  TempDir dir;
  const fs::path program = dir.path() / path_of("홍길동 100% (x86) & R&D %PATH% ^x") / "ZPX-env";
  const fs::path work = dir.path() / path_of("업데이트 %TEMP% (새)");
  const fs::path new_folder = work / "extract" / "ZPX-env";
  // Each program leaves a word in a file of a plain name (Wine's cmd reads a % that %~dp0
  // brings in once more, so the program cannot name its own folder).
  const fs::path marker = dir.path() / "started.txt";
  const std::string starter = "@echo off\r\necho new> \"" + utf8(marker) + "\"\r\n";
  write_file(new_folder / "zpx-env.cmd", starter);
  write_file(new_folder / "config" / "roles.json", "new roles");
  write_file(new_folder / path_of("한글 (파일) & 100%.txt"), "새 파일");
  fs::create_directories(new_folder / "empty");
  write_file(program / "zpx-env.cmd", "@echo off\r\necho old> \"" + utf8(marker) + "\"\r\n");
  write_file(program / "config" / "roles.json", "old roles");
  write_file(program / "kept.txt", "the package does not hold this");
  const fs::path script = work / update::update_script_name();
  write_file(script, update::update_script(new_folder, program, "zpx-env.cmd", work));
  ASSERT_EQ(read_file(script), update::windows_update_script());

  update::launch_update_script(script,
                               {utf8(new_folder), utf8(program), "zpx-env.cmd", utf8(work)});
  ASSERT_TRUE(wait_for(marker)) << "the program in the folder did not start";
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(read_file(marker), "new\r\n") << "the old program started";
  EXPECT_EQ(read_file(program / "config" / "roles.json"), "new roles");
  EXPECT_EQ(read_file(program / path_of("한글 (파일) & 100%.txt")), "새 파일");
  EXPECT_EQ(read_file(program / "zpx-env.cmd"), starter);
  EXPECT_EQ(read_file(program / "kept.txt"), "the package does not hold this");
  EXPECT_TRUE(fs::is_directory(program / "empty"));
}

// Nothing of an earlier value of the three variables reaches the script.
TEST(UpdateScriptTest, TheScriptsVariablesAreItsOwn) {
  TempDir dir;
  const fs::path folder = dir.path() / path_of("변수");
  SetEnvironmentVariableW(L"ZPX_UPDATE_APP", L"C:\\elsewhere");
  const fs::path script = folder / "zpx-update.bat";
  write_file(script,
             "@echo off\r\nif \"%ZPX_UPDATE_APP%\"==\"C:\\mine\" echo ok> \"%~dp0seen.txt\"\r\n");
  update::launch_update_script(script, {"C:/new", "C:/mine", "zpx-env.exe", utf8(folder)});
  SetEnvironmentVariableW(L"ZPX_UPDATE_APP", nullptr);
  ASSERT_TRUE(wait_for(folder / "seen.txt")) << "the script did not see its own folder";
  EXPECT_EQ(read_file(folder / "seen.txt"), "ok\r\n");
}

}  // namespace
}  // namespace zpx
