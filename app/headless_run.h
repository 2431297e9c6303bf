// The headless run: compile from the options, print the Korean summary, write when asked.
#pragma once

#include <iosfwd>

#include "app/options.h"

namespace zpx::app {

// Returns the exit status: 0 when done, 1 after a message on `err` when anything fails.
int run_headless(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace zpx::app
