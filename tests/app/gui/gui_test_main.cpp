// The GUI tests need a QApplication, on the offscreen platform unless one is chosen. Its screen
// is a desktop's (1920 × 1200 at 96 dpi, no window frames), so that a window has room to grow.
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/gui/dpi.h"

namespace {

std::string offscreen_desktop() {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() /
      ("zpx-gui-test-screen-" + std::to_string(::getpid()) + ".json");
  std::ofstream(file) << R"({"windowFrameMargins": false, "screens": [{"name": "desktop",)"
                      << R"( "x": 0, "y": 0, "width": 1920, "height": 1200, "logicalDpi": 96,)"
                      << R"( "logicalBaseDpi": 96}]})";
  return file.string();
}

}  // namespace

int main(int argc, char** argv) {
  std::string config;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    config = offscreen_desktop();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str());
  }
  zpx::gui::use_screen_pixels();
  // What the window remembers goes to a folder of this run, never to the user's settings.
  const QTemporaryDir settings;
  qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
  QApplication app(argc, argv);
  if (!config.empty()) {
    std::filesystem::remove(config);
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
