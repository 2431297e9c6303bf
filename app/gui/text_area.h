// The multi-line text areas of the window.
#pragma once

#include <QTextEdit>

namespace zpx::gui {

// A text area whose requested height is a number of lines, as the design gives heights.
//
// Mapping of the design's text widget to Qt: a QTextEdit without scroll bars (the design's text
// widget has none; the wheel still scrolls), with the focus highlight ring as its 1-pixel border
// and the inner padding as the style sheet's padding; its caret is an InkCaret. An overlay format
// gives emoji presentation sequences ("⚠️") to the colour emoji font, which Qt 6.4 would take
// from the text font, in one colour.
class TextArea : public QTextEdit {
 public:
  explicit TextArea(QWidget* parent);

  // The requested height in lines of the text font; 0 keeps Qt's default.
  void set_height_lines(int lines);
  int height_lines() const { return lines_; }

  // The height of `lines` lines of the text font with the padding and the ring.
  int height_for_lines(int lines) const;

  QSize sizeHint() const override;
  // Qt's own minimum counts the arrows of a scroll bar, taller than three lines here, and would
  // make the area taller than its lines; one line is the least it shows.
  QSize minimumSizeHint() const override;

 private:
  int lines_ = 0;
};

// A new text area in `parent` with the window's look, then the caller's height in lines.
TextArea* _mktext(QWidget* parent, int height_lines = 0);

}  // namespace zpx::gui
