// What happens before the options are parsed: the resource base and the YAML module.
#pragma once

#include <iosfwd>

namespace zpx::app {

// Settles the resource base from the executable's place and loads the YAML module from its
// scripts/ folder. Returns false after one line on `err` when the module cannot be loaded.
bool start_up(std::ostream& err);

}  // namespace zpx::app
