// The screenshot tool's sample of the widgets, for judging the look.
#pragma once

#include <string_view>

class QComboBox;
class QWidget;

namespace zpx::gui {

// Cards like the window's, with every state of the buttons and fields on show, in `lang` ("en"
// or Korean); `*list_owner` becomes the drop-down whose open list the tool shoots.
QWidget* widget_sample(QWidget* parent, std::string_view lang, QComboBox** list_owner);

}  // namespace zpx::gui
