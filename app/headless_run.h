// The headless run: compile from the options, print the Korean summary, write when asked.
#pragma once

#include <iosfwd>

#include "app/options.h"

namespace zpx::app {

// Returns the exit status: 0 when done, 1 after a message on `err` when anything fails. With
// --verify: 0 when the documents are current, 1 when one would change, 2 when they could not be
// checked. The output of --show-diff is coloured when
// standard output is a terminal and NO_COLOR is empty or unset.
int run_headless(const Options& options, std::ostream& out, std::ostream& err);

// The same with the colour of --show-diff given.
int run_headless(const Options& options, std::ostream& out, std::ostream& err, bool colour);

}  // namespace zpx::app
