// bare_qt_window: the floor for the window's first frame, a Qt Widgets window that does nothing
// but fill itself with one colour of the banner's band, at the main window's size. Built for
// Windows against the same Qt as the program; wine_first_frame starts it beside zpx-env.exe.
#include <QApplication>
#include <QPainter>
#include <QWidget>

namespace {

class Bare : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), QColor(0x30, 0xc0, 0xc0));
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Bare window;
  window.setWindowTitle("bare Qt window");
  window.resize(900, 880);
  window.show();
  return app.exec();
}
