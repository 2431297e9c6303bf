// The packaged Windows program's window under Wine, from another process as a user meets it:
// its size and look at the system's DPI settings in both UI languages, Analyze with the AI tools
// found on PATH as .exe and as npm's .cmd shims, closing it during an analysis, and the crash
// guard's dialog and log. Each test runs in a Wine session and on a display of its own
// (wine-session), one at a time: the DPI setting is the prefix's.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <thread>

#include "tests/support/test_support.h"
#include "tests/windows/desktop.h"
#include "tests/windows/fake_tools_win.h"

namespace zpx {
namespace {

namespace fs = std::filesystem;
namespace desktop = zpx::testing::desktop;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using zpx::testing::read_file;
using zpx::testing::TempDir;
using zpx::testing::ToolForm;
using zpx::testing::WindowsFakeTools;

const fs::path kPackage = ZPX_PACKAGE_DIR;
const fs::path kShots = ZPX_SHOTS_DIR;
const std::wstring kTitle = L"OstrelTolbrin";

// The palette's colours that the checks look for.
constexpr std::uint32_t kCanvas = 0x07080a;
constexpr std::uint32_t kCard = 0x0d0d0d;
constexpr std::uint32_t kAccent = 0x2dd4bf;

bool is_band(std::uint32_t p) {
  return ((p >> 16) & 0xff) < 0x70 && ((p >> 8) & 0xff) > 0xa0 && (p & 0xff) > 0xa0;
}

std::string hex(std::uint32_t p) {
  char text[8];
  std::snprintf(text, sizeof text, "%06x", p);
  return text;
}

// The system's DPI setting (Wine's LogPixels) for the programs started while it lives.
class ScopedDpi {
 public:
  explicit ScopedDpi(DWORD dpi) { set(dpi); }
  ~ScopedDpi() { set(96); }
  ScopedDpi(const ScopedDpi&) = delete;
  ScopedDpi& operator=(const ScopedDpi&) = delete;

 private:
  static void set(DWORD dpi) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0,
                              KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi),
                             sizeof dpi),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
};

// The environment of a user in that locale, with neither AI tool on PATH unless `extra` says.
std::map<std::string, std::optional<std::string>> user_env(
    const std::string& lang, const TempDir& temp,
    const std::map<std::string, std::optional<std::string>>& extra = {}) {
  std::map<std::string, std::optional<std::string>> env = {
      {"LANG", lang},
      {"PATH", "C:\\windows\\system32;C:\\windows"},
      {"TMP", temp.path().string()},
      {"TEMP", temp.path().string()}};
  for (const auto& [name, value] : extra) env[name] = value;
  return env;
}

struct ScaleRow {
  const char* name;
  const char* lang;
  DWORD dpi;
  desktop::Size size;
  desktop::Size smallest;
  int hero;
};

void PrintTo(const ScaleRow& row, std::ostream* out) { *out << row.name; }

class WindowScaleTest : public ::testing::TestWithParam<ScaleRow> {};

TEST_P(WindowScaleTest, HasTheSizeTheBannerAndTheColoursOfTheLinuxWindow) {
  const ScaleRow& row = GetParam();
  ScopedDpi dpi(row.dpi);
  TempDir temp;
  desktop::Started program(kPackage / "zpx-env.exe", {}, user_env(row.lang, temp), temp / "out");
  const HWND window = desktop::wait_for_window(program.pid(), kTitle, 60s);
  ASSERT_NE(window, nullptr) << program.output();
  std::this_thread::sleep_for(1500ms);  // the first preview and every font in place
  EXPECT_EQ(desktop::client_size(window), row.size);

  const desktop::Image shot = desktop::grab_client(window);
  desktop::save_bmp(shot, kShots / (std::string("window-") + row.name + ".bmp"));
  ASSERT_EQ(shot.width, row.size.width);
  const int w = shot.width;
  const int h = shot.height;
  // The outer frame's canvas at the corners and under the banner, the project card's surface
  // left and right, the Generate button's accent in the footer's right end.
  EXPECT_EQ(hex(shot.at(3, 3)), hex(kCanvas));
  EXPECT_EQ(hex(shot.at(w - 3, h - 3)), hex(kCanvas));
  EXPECT_EQ(hex(shot.at(w / 2, 14 + row.hero + 8)), hex(kCanvas));
  EXPECT_EQ(hex(shot.at(30, 14 + row.hero + 40)), hex(kCard));
  EXPECT_EQ(hex(shot.at(w - 30, 14 + row.hero + 40)), hex(kCard));
  int accent = 0;
  for (int y = h - 60; y < h - 14; ++y) {
    for (int x = w - 120; x < w - 20; ++x) accent += shot.at(x, y) == kAccent;
  }
  EXPECT_GT(accent, 100) << "the Generate button";
  // The banner's diagonal band fills the banner's height exactly, below the 14-pixel margin.
  int first = -1;
  int last = -1;
  for (int y = 0; y < 400 && y < h; ++y) {
    bool band = false;
    for (int x = w / 2; x < w - 20 && !band; ++x) band = is_band(shot.at(x, y));
    if (band && first < 0) first = y;
    if (band) last = y;
  }
  EXPECT_EQ(first, 14);
  EXPECT_EQ(last - first + 1, row.hero);

  EXPECT_EQ(desktop::smallest_client_size(window), row.smallest);
  desktop::ask_to_close(window);
  EXPECT_EQ(program.wait(20s), std::optional<DWORD>(0)) << program.output();
}

INSTANTIATE_TEST_SUITE_P(
    DpiAndLanguage, WindowScaleTest,
    ::testing::Values(ScaleRow{"ko_96", "ko_KR.UTF-8", 96, {900, 880}, {760, 700}, 100},
                      ScaleRow{"en_96", "en_US.UTF-8", 96, {900, 880}, {760, 700}, 100},
                      ScaleRow{"ko_120", "ko_KR.UTF-8", 120, {1125, 1100}, {950, 875}, 125},
                      ScaleRow{"en_120", "en_US.UTF-8", 120, {1125, 1100}, {950, 875}, 125},
                      ScaleRow{"ko_144", "ko_KR.UTF-8", 144, {1350, 1320}, {1140, 1050}, 150},
                      ScaleRow{"en_144", "en_US.UTF-8", 144, {1350, 1320}, {1140, 1050}, 150}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CrashGuardTest, AFailedStartIsLoggedAndShownInADialog) {
  TempDir temp;
  testing::copy_tree(kPackage, temp / "ZPX-env");
  fs::remove(temp / "ZPX-env" / "config" / "roles.json");
  desktop::Started program(temp / "ZPX-env" / "zpx-env.exe", {}, user_env("ko_KR.UTF-8", temp),
                           temp / "out");
  const HWND dialog = desktop::wait_for_window(program.pid(), L"ZPX 실행 오류", 60s);
  ASSERT_NE(dialog, nullptr) << program.output();
  const std::string log = read_file(temp / "zpx-env-error.log");
  EXPECT_THAT(log, StartsWith("zpx::Error: "));
  EXPECT_THAT(log, HasSubstr("roles.json"));
  EXPECT_THAT(log, HasSubstr("\n\nCall chain:\n"));
  EXPECT_EQ(desktop::window_titles(program.pid()), std::vector<std::wstring>{L"ZPX 실행 오류"})
      << "no main window beside the dialog";
  desktop::shot_of(dialog, kShots / "crash-dialog.bmp");
  desktop::ask_to_close(dialog);
  EXPECT_EQ(program.wait(20s), std::optional<DWORD>(0)) << program.output();
  EXPECT_THAT(program.output(), HasSubstr("zpx-env-error.log"));
}

// Types a description and presses Ctrl+Enter, as a user starts an analysis; until the tool has
// recorded `file` (the keyboard reaches a window that Wine has just shown only after a while).
bool start_analysis(HWND window, const WindowsFakeTools& fakes, const char* file) {
  const auto give_up = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < give_up) {
    desktop::activate(window);
    desktop::type_text("a web shop");
    desktop::press(VK_RETURN, {VK_CONTROL});
    for (int i = 0; i < 40; ++i) {
      if (fakes.recorded("codex", file)) return true;
      std::this_thread::sleep_for(100ms);
    }
  }
  return false;
}

struct FormRow {
  const char* name;
  ToolForm form;
};

void PrintTo(const FormRow& row, std::ostream* out) { *out << row.name; }

class AnalyzeTest : public ::testing::TestWithParam<FormRow> {};

// The inferred profile reaches the profile card: Generate writes a web project's documents.
TEST_P(AnalyzeTest, RunsTheToolFoundOnPathAndAppliesItsProfile) {
  TempDir temp;
  WindowsFakeTools fakes({"codex"}, GetParam().form);
  fakes.answer("codex", R"({"platform":"web","accounts":true,"name":"Shop"})");
  desktop::Started program(kPackage / "zpx-env.exe", {}, user_env("ko_KR.UTF-8", temp, fakes.env()),
                           temp / "out");
  const HWND window = desktop::wait_for_window(program.pid(), kTitle, 60s);
  ASSERT_NE(window, nullptr) << program.output();
  ASSERT_TRUE(start_analysis(window, fakes, "stdin")) << program.output();
  EXPECT_EQ(fakes.recorded("codex", "args"),
            std::optional<std::string>("exec\n--sandbox\nread-only\n--skip-git-repo-check\n-\n"));
  const auto give_up = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < give_up &&
         fakes.recorded("codex", "stdin").value_or("").find("a web shop") == std::string::npos) {
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_THAT(fakes.recorded("codex", "stdin").value_or(""), HasSubstr("a web shop"));
  if (GetParam().form == ToolForm::cmd) {
    EXPECT_THAT(fakes.shim_log().value_or(""), HasSubstr("codex.cmd")) << "started by the shim";
  }
  std::this_thread::sleep_for(3s);  // the answer applied, the coverage check over
  desktop::shot_of(window, kShots / (std::string("analyzed-") + GetParam().name + ".bmp"));

  // From the description to the target field: platform, four flags, name, target.
  desktop::activate(window);
  for (int i = 0; i < 7; ++i) desktop::press(VK_TAB);
  desktop::type_text((temp / "project").string());
  // Generate sits at the footer's right end, above the outer frame's 14-pixel margin.
  desktop::click(window, 840, 848);
  const auto written = std::chrono::steady_clock::now() + 20s;
  while (!fs::exists(temp / "project" / "ZPX_SETUP.md") &&
         std::chrono::steady_clock::now() < written) {
    std::this_thread::sleep_for(100ms);
  }
  std::this_thread::sleep_for(500ms);
  ASSERT_TRUE(fs::exists(temp / "project" / "ZPX_SETUP.md")) << program.output();
  EXPECT_THAT(read_file(temp / "project" / "ZPX_SETUP.md"), StartsWith("# Shop — "));
  EXPECT_THAT(read_file(temp / "project" / "ZPX_SETUP.md"), HasSubstr("(web)"));
  desktop::ask_to_close(window);
  EXPECT_EQ(program.wait(20s), std::optional<DWORD>(0)) << program.output();
}

TEST_P(AnalyzeTest, ClosingTheWindowDuringAnAnalysisEndsTheTool) {
  TempDir temp;
  WindowsFakeTools fakes({"codex"}, GetParam().form);
  fakes.answer("codex", R"({"platform":"game"})");
  fakes.set("codex", "sleep", "60");
  fakes.set("codex", "spawn");
  desktop::Started program(kPackage / "zpx-env.exe", {}, user_env("ko_KR.UTF-8", temp, fakes.env()),
                           temp / "out");
  const HWND window = desktop::wait_for_window(program.pid(), kTitle, 60s);
  ASSERT_NE(window, nullptr) << program.output();
  ASSERT_TRUE(start_analysis(window, fakes, "grandchild.pid")) << program.output();
  const DWORD tool = std::stoul(*fakes.recorded("codex", "pid"));
  const DWORD grandchild = std::stoul(*fakes.recorded("codex", "grandchild.pid"));
  ASSERT_TRUE(desktop::process_running(tool));
  desktop::ask_to_close(window);
  EXPECT_EQ(program.wait(5s), std::optional<DWORD>(0)) << program.output();
  const auto give_up = std::chrono::steady_clock::now() + 5s;
  while ((desktop::process_running(tool) || desktop::process_running(grandchild)) &&
         std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_FALSE(desktop::process_running(tool));
  EXPECT_FALSE(desktop::process_running(grandchild));
}

INSTANTIATE_TEST_SUITE_P(ToolForms, AnalyzeTest,
                         ::testing::Values(FormRow{"exe", ToolForm::exe},
                                           FormRow{"cmd", ToolForm::cmd}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zpx
