#include <unistd.h>

#include "app/colour.h"

namespace zpx::app {

bool stdout_shows_colour() { return isatty(STDOUT_FILENO) == 1; }

}  // namespace zpx::app
