// The GUI tests need a QApplication, on the offscreen platform unless one is chosen.
#include <QApplication>

#include <gtest/gtest.h>

#include "app/gui/dpi.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  zpx::gui::use_screen_pixels();
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
