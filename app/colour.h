// Whether standard output can show the ANSI colours of a diff.
#pragma once

namespace zpx::app {

// True when standard output goes to a terminal that shows ANSI colours. Only POSIX terminals
// count: a Windows console shows the escapes as text unless asked beforehand to read them.
bool stdout_shows_colour();

}  // namespace zpx::app
