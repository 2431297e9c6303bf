// The GUI tests need a QApplication, on the offscreen platform unless one is chosen.
#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/gui/dpi.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  zpx::gui::use_screen_pixels();
  // What the window remembers goes to a folder of this run, never to the user's settings.
  const QTemporaryDir settings;
  qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
