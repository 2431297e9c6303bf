// Finding and loading the update module beside the executable, the first time it is needed.
#pragma once

#include <string>
#include <string_view>

#include "app/update_module_api.h"

namespace zpx::app {

// The one argument with which the program prints the manifest of a newer version for this
// platform as one line of JSON, or nothing, and ends: the window's update check asks a process
// of its own this way, so that the network code never stays in the window's memory. Taken only
// as the whole command line, never as an option.
inline constexpr std::string_view UPDATE_MANIFEST_ARGUMENT = "--update-manifest";

// The module's file name on this system.
std::string update_module_file_name();

// The loaded module's functions. Fails with zpx::Error naming the file when it cannot be
// loaded or is of another version.
const UpdateModuleApi& update_module();

}  // namespace zpx::app
