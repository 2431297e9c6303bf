#include "app/gui/rounded_card.h"

#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "app/gui/colour.h"
#include "app/gui/rounded_shape.h"

namespace zpx::gui {

QRect card_shape(QSize size) {
  return QRect(QPoint(1, 1), QPoint(size.width() - 1, size.height() - 1));
}

RoundedCard::RoundedCard(QWidget* parent, bool grow, int pad, int radius, Colour fill,
                         Colour outline)
    : QWidget(parent),
      pad_(pad),
      radius_(radius),
      fill_(fill),
      outline_(outline),
      grow_(grow),
      body_(new QWidget(this)) {
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  body_->setAutoFillBackground(true);
  QPalette pal = body_->palette();
  pal.setColor(QPalette::Window, qcolor(fill_));
  body_->setPalette(pal);
  auto* win = new QVBoxLayout(this);
  win->setContentsMargins(pad_, pad_, pad_, pad_);
  win->setSpacing(0);
  win->addWidget(body_);
  setSizePolicy(QSizePolicy::Preferred, grow_ ? QSizePolicy::Expanding : QSizePolicy::Fixed);
}

RoundedCard* RoundedCard::pack(QBoxLayout* into, int stretch, Qt::Alignment align) {
  into->addWidget(this, stretch, align);
  return this;
}

void RoundedCard::resizeEvent(QResizeEvent* event) { _on_canvas(event->size()); }

void RoundedCard::_on_canvas(QSize size) {
  shape_ = card_shape(size);
  update();
}

void RoundedCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), qcolor(RC.canvas));
  _rrect(p, shape_.left(), shape_.top(), shape_.right(), shape_.bottom(), radius_, fill_, outline_,
         1);
}

}  // namespace zpx::gui
