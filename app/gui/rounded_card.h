// The drawn card with rounded corners that holds a part of the window.
#pragma once

#include <string>

#include <QBoxLayout>
#include <QRect>
#include <QWidget>

#include "app/gui/palette.h"

namespace zpx::gui {

// A rounded card drawn on its own surface, with its content in `body`, inset by `pad`.
//
// Mapping of the canvas design to Qt: the widget is the drawing surface `cv` (background
// RC.canvas, no focus ring, no border); the "bg" shape is painted first, so it lies beneath
// `body`, a child widget; the "win" item that holds `body` is the card's layout, whose margins
// of `pad` set the body's width to the card's width minus two pads (`_on_canvas`, step 4) and,
// for a growing card, its height to the card's height minus two pads (step 5); the
// non-growing card's fixed vertical size policy makes its height the body's height plus two
// pads whenever the body's content changes (`_on_body`). `pack` adds the card to a box layout.
class RoundedCard : public QWidget {
 public:
  RoundedCard(QWidget* parent, bool grow = false, int pad = 15, int radius = 16,
              Colour fill = RC.surface, Colour outline = RC.hairline);

  // The container for the card's content; its background is `fill`.
  QWidget* body() const { return body_; }

  int pad() const { return pad_; }
  int radius() const { return radius_; }
  Colour fill() const { return fill_; }
  Colour outline() const { return outline_; }
  bool grow() const { return grow_; }

  // The rectangle of the background shape as last drawn: (1, 1)-(width - 1, height - 1).
  QRect shape() const { return shape_; }

  // Adds the card to `into` and returns it, so that creation and placement chain.
  RoundedCard* pack(QBoxLayout* into, int stretch = 0, Qt::Alignment align = {});

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void _on_canvas(QSize size);

  int pad_;
  int radius_;
  std::string fill_;
  std::string outline_;
  bool grow_;
  QWidget* body_;
  QRect shape_;
};

// The background shape's rectangle for a card surface of `size`, corners as (x1, y1)-(x2, y2).
QRect card_shape(QSize size);

}  // namespace zpx::gui
