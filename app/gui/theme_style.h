// The application style of the themed window.
#pragma once

class QStyle;

namespace zpx::gui {

// Fusion (`base`, which it takes over) with what a style sheet cannot colour drawn from the
// style tables: the drop-down field and its arrow, the check-box indicator, the focus ring and
// the entries' caret.
QStyle* new_theme_style(QStyle* base);

}  // namespace zpx::gui
