// The Windows calls of the self-update, which the Windows build does not have yet: run here
// under Wine, so that they are more than written.
#include <gtest/gtest.h>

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
  update::launch_update_script(script);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!fs::exists(folder / "started.txt") && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(fs::exists(folder / "started.txt")) << "cmd did not run the script";
  EXPECT_EQ(read_file(folder / "started.txt"), "started\r\n");
}

TEST(UpdateScriptTest, NamesThePathsInWindowsForm) {
  const std::string text =
      update::update_script(path_of("C:/Users/새 사람/AppData/Local/new"),
                            path_of("C:/Program Files/ZPX-env"), "zpx-env.exe");
  EXPECT_NE(text.find("robocopy \"C:\\Users\\새 사람\\AppData\\Local\\new\" \"C:\\Program "
                      "Files\\ZPX-env\" /E"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("start \"\" \"C:\\Program Files\\ZPX-env\\zpx-env.exe\"\r\n"),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace zpx
