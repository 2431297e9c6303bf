// The headless run: compile from the options, print the Korean summary, write when asked.
#pragma once

#include <iosfwd>

#include "app/options.h"

namespace zpx::app {

// Returns the exit status: 0 when done, 1 after a message on `err` when anything fails, and 1
// with --verify when a document would change. The output of --show-diff is coloured when
// standard output is a terminal and NO_COLOR is empty or unset.
int run_headless(const Options& options, std::ostream& out, std::ostream& err);

// The same with the colour of --show-diff given.
int run_headless(const Options& options, std::ostream& out, std::ostream& err, bool colour);

}  // namespace zpx::app
