#include "app/gui/update_banner.h"

namespace zpx::gui {

// The banner and its check are not built yet; the window starts without them.
void _update_banner_place(MainWindow&) {}

}  // namespace zpx::gui
