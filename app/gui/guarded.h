// Actions that fail end alone: their error is told on standard error and the window goes on.
#pragma once

#include <functional>

namespace zpx::gui {

// Runs `action`; an error that escapes it is written to standard error ("zpx-env: ...") and
// goes no further, so it never unwinds through the toolkit's own code.
void run_guarded(const std::function<void()>& action);

// `action` wrapped so, for a button's command or a signal.
std::function<void()> guarded(std::function<void()> action);

}  // namespace zpx::gui
