// The drawn pill-shaped button.
#pragma once

#include <functional>

#include <QBoxLayout>
#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include "app/gui/palette.h"
#include "app/gui/rounded_shape.h"

namespace zpx::gui {

// Colours of the button in one state.
struct PillLook {
  Colour fill;
  Colour text;
  Colour outline;  // empty: the fill
};

// A rounded button drawn on its own surface, operated with the primary mouse button only.
//
// Mapping of the canvas design to Qt: the widget is the drawing surface `cv` itself (background
// `bg`, no focus ring, no border, hand cursor); "delete every item and draw anew" is a repaint
// from the current state; "move every item 1 pixel down" is a 1-pixel offset that the next
// paint applies; the enter, leave, press and release bindings are the widget's event handlers;
// `pack` adds the button to a box layout of the parent. The widget itself stays enabled in Qt's
// sense even when it is not pressable, so that hovering still redraws in the disabled colours;
// hence pressable() and not Qt's isEnabled().
class PillButton : public QWidget {
 public:
  // `bg`: the colour of what the button sits on; empty means RC.canvas.
  PillButton(QWidget* parent, const QString& text, std::function<void()> command = {},
             bool primary = false, Colour bg = {});

  // The command, read at each release; may be replaced at any time.
  std::function<void()> cmd;

  const QString& text() const { return text_; }
  bool primary() const { return primary_; }
  bool pressable() const { return pressable_; }
  const QFont& fo() const { return fo_; }
  int w() const { return w_; }
  int h() const { return h_; }

  // Press and release work only while on; the cursor is the hand while on, the default off.
  void set_pressable(bool on);

  // Adds the button to `into` and returns it, so that creation and placement chain.
  PillButton* pack(QBoxLayout* into, int stretch = 0, Qt::Alignment align = {});

  // The colours for a hover flag; the first matching row of the look table wins.
  PillLook _palette(bool hover = false) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void _render(bool hover = false);
  void _press(QMouseEvent* event);
  void _release(QMouseEvent* event);

  QString text_;
  bool primary_;
  bool pressable_ = true;
  QFont fo_;
  int w_;
  int h_;
  QColor bg_;
  bool hover_ = false;
  int shift_ = 0;
};

}  // namespace zpx::gui
