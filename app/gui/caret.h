// A text caret in a colour of the palette.
#pragma once

#include <functional>

#include <QBasicTimer>
#include <QColor>
#include <QWidget>

namespace zpx::gui {

// Qt draws the caret of its text fields by inverting the pixels beneath it, so it can take no
// colour. This one is a child widget of `surface` (the field, or its viewport), filled with
// `colour` at `where()` (in `surface` coordinates; empty for none, as in a read-only field)
// while `field` has focus, blinking at the
// platform's rate. The field's own caret must be hidden (cursor width 0).
class InkCaret : public QWidget {
 public:
  InkCaret(QWidget* field, QWidget* surface, std::function<QRect()> where, QColor colour);

  // After the caret moved: shown at once, then blinking again.
  void restart();
  // After the text scrolled under it.
  void refresh();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  QWidget* field_;
  std::function<QRect()> where_;
  QColor colour_;
  QBasicTimer blink_;
  bool on_ = false;
};

}  // namespace zpx::gui
