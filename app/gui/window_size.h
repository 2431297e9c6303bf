// How tall the main window is made where its content asks for more room than its default.
#pragma once

namespace zpx::gui {

// The window's height at start: `base`, grown to `needed` as far as `room` (the screen's
// available height less the window's frame) allows; never below `base`.
int default_height(int base, int needed, int room);

// The height once content `extra` pixels tall joins a window `current` tall: grown by `extra`
// as far as `room` allows, never shrunk.
int grown_height(int current, int extra, int room);

}  // namespace zpx::gui
