#include "app/gui/caret.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QStyleHints>
#include <QTimerEvent>

namespace zpx::gui {

InkCaret::InkCaret(QWidget* field, QWidget* surface, std::function<QRect()> where, QColor colour)
    : QWidget(surface), field_(field), where_(std::move(where)), colour_(colour) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  field_->installEventFilter(this);
  hide();
}

void InkCaret::refresh() {
  const QRect at = where_();
  // Fields report the caret as a box around it, as wide on either side.
  setGeometry(at.left() + at.width() / 2, at.top(), 1, at.height());
  setVisible(on_ && field_->hasFocus() && at.height() > 0);
}

void InkCaret::restart() {
  on_ = field_->hasFocus();
  const int flash = QGuiApplication::styleHints()->cursorFlashTime();
  if (on_ && flash >= 2) {
    blink_.start(flash / 2, this);
  } else {
    blink_.stop();
  }
  refresh();
}

bool InkCaret::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) restart();
    // The field lays its text out anew once it has handled the resize.
    if (event->type() == QEvent::Resize) {
      QMetaObject::invokeMethod(
          this, [this] { refresh(); }, Qt::QueuedConnection);
    }
  }
  return QWidget::eventFilter(watched, event);
}

void InkCaret::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), colour_); }

void InkCaret::timerEvent(QTimerEvent* event) {
  if (event->timerId() != blink_.timerId()) return QWidget::timerEvent(event);
  on_ = !on_;
  refresh();
}

}  // namespace zpx::gui
