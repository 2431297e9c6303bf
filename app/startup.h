// What happens before the options are parsed: the resource base and the YAML module.
#pragma once

#include <iosfwd>

#include "compiler/compile_env.h"

namespace zpx::app {

// Settles the resource base from the executable's place and loads the YAML module from its
// scripts/ folder. Returns false after one line on `err` when the module cannot be loaded.
bool start_up(std::ostream& err);

// The data start-up settled: the resource base folder and its English overlay, one for the
// process (the Qt module shares it). Only after start_up has succeeded.
compiler::DataSource program_data();

}  // namespace zpx::app
