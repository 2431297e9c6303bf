#include "app/gui/pill_button.h"

#include <array>

#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "app/gui/colour.h"
#include "app/gui/font.h"
#include "app/gui/rounded_shape.h"

namespace zpx::gui {
namespace {

constexpr int PAD_X = 20;
constexpr int PAD_Y = 10;

struct LookRow {
  bool disabled;  // matches only a disabled button
  bool primary;
  bool hover;
  PillLook look;
};

// In order; a disabled button matches the first row whatever its other flags.
const std::array<LookRow, 5>& look_rows() {
  static const std::array<LookRow, 5> rows{{
      {true, false, false, {RC.elevated, RC.ash, RC.hairline}},
      {false, true, true, {PRIMARY_HOVER, RC.onwhite, {}}},
      {false, true, false, {RC.accent, RC.onwhite, {}}},
      {false, false, true, {RC.card, RC.ink, RC.hairline}},
      {false, false, false, {RC.elevated, RC.ink, RC.hairline}},
  }};
  return rows;
}

}  // namespace

PillButton::PillButton(QWidget* parent, const QString& text, std::function<void()> command,
                       bool primary, Colour bg)
    : QWidget(parent),
      cmd(std::move(command)),
      text_(text),
      primary_(primary),
      fo_(ui_font(10, true)) {
  const QFontMetrics fm(fo_, this);
  w_ = fm.horizontalAdvance(text_) + 2 * PAD_X;
  h_ = fm.lineSpacing() + 2 * PAD_Y;
  bg_ = qcolor(bg.empty() ? RC.canvas : bg);
  setFixedSize(w_, h_);
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_OpaquePaintEvent);
  _render(false);
}

void PillButton::set_pressable(bool on) {
  pressable_ = on;
  if (on) {
    setCursor(Qt::PointingHandCursor);
  } else {
    unsetCursor();
  }
  _render(false);
}

PillButton* PillButton::pack(QBoxLayout* into, int stretch, Qt::Alignment align) {
  into->addWidget(this, stretch, align);
  return this;
}

PillLook PillButton::_palette(bool hover) const {
  for (const LookRow& row : look_rows()) {
    if (row.disabled ? !pressable_
                     : (pressable_ && row.primary == primary_ && row.hover == hover)) {
      return row.look;
    }
  }
  return look_rows().back().look;
}

void PillButton::_render(bool hover) {
  hover_ = hover;
  shift_ = 0;
  update();
}

void PillButton::_press(QMouseEvent*) {
  if (!pressable_) return;
  shift_ = 1;
  update();
}

void PillButton::_release(QMouseEvent*) {
  if (!pressable_) return;
  _render(true);
  // A copy: the command may replace `cmd` or delete the button.
  if (const auto command = cmd) command();
}

void PillButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), bg_);
  p.translate(0, shift_);
  const PillLook look = _palette(hover_);
  const PillShape shape = pill_shape(w_, h_);
  _rrect(p, shape.x1, shape.y1, shape.x2, shape.y2, shape.radius, look.fill, look.outline, 1);
  const QFontMetrics fm(fo_, this);
  const int tw = fm.horizontalAdvance(text_);
  const QPoint at(w_ / 2 - tw / 2, h_ / 2 - fm.height() / 2 + fm.ascent());
  if (pressable_) {
    p.setFont(fo_);
    p.setPen(qcolor(look.text));
    p.drawText(at, text_);
    return;
  }
  // A colour emoji ignores the pen; drawn apart and filled with the text colour where it
  // covers, it dims with the text.
  QImage label(size() * devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
  label.setDevicePixelRatio(devicePixelRatio());
  label.fill(Qt::transparent);
  {
    QPainter lp(&label);
    lp.setFont(fo_);
    lp.setPen(qcolor(look.text));
    lp.drawText(at, text_);
    lp.setCompositionMode(QPainter::CompositionMode_SourceIn);
    lp.fillRect(label.rect(), qcolor(look.text));
  }
  p.drawImage(QPoint(0, 0), label);
}

void PillButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) _press(event);
}

void PillButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) _release(event);
}

void PillButton::enterEvent(QEnterEvent*) { _render(true); }

void PillButton::leaveEvent(QEvent*) { _render(false); }

}  // namespace zpx::gui
