// The program's dispatch, after start-up: options, then version report, window or headless run.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "compiler/compile_env.h"
#include "update/version.h"

namespace zpx::app {

// The program version; the update check compares it with the server's.
inline constexpr const char* VERSION = update::VERSION;

// Parses `argv` (the arguments without the program name) and runs what they ask for on the
// data of `data`. Returns the exit status.
int main(const std::vector<std::string>& argv, const compiler::DataSource& data, std::ostream& out,
         std::ostream& err);

}  // namespace zpx::app
