// The update banner's place in the window's start: right after the hero banner.
#pragma once

namespace zpx::gui {

class MainWindow;

// Creates the update banner card, hidden, and starts the update check.
void _update_banner_place(MainWindow& window);

}  // namespace zpx::gui
