// Fields whose width is given in characters.
#pragma once

#include <initializer_list>
#include <string_view>

class QComboBox;
class QLineEdit;
class QWidget;

namespace zpx::gui {

// A themed entry as wide as `chars` digits of its font, with its padding and border.
QLineEdit* entry(QWidget* parent, int chars);

// A read-only drop-down of `values`, showing `current`, with room for `chars` characters.
QComboBox* selector(QWidget* parent, std::initializer_list<std::string_view> values,
                    std::string_view current, int chars);

// The pixel width of `chars` digits in the widget's font.
int chars_width(const QWidget* w, int chars);

}  // namespace zpx::gui
