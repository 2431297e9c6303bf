// Finding and loading the update module beside the executable, the first time it is needed.
#pragma once

#include <string>

#include "app/update_module_api.h"

namespace zpx::app {

// The module's file name on this system.
std::string update_module_file_name();

// The loaded module's functions. Fails with zpx::Error naming the file when it cannot be
// loaded or is of another version.
const UpdateModuleApi& update_module();

}  // namespace zpx::app
