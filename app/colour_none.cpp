#include "app/colour.h"

namespace zpx::app {

bool stdout_shows_colour() { return false; }

}  // namespace zpx::app
