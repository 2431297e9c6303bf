// Finding and loading the Qt module beside the executable, the first time it is needed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "app/qt_module_api.h"
#include "base/error.h"

namespace zpx::app {

// The module's file name on this system.
std::string qt_module_file_name();

// Nothing in a build with the Qt module. In one without it (Windows, for now), the line that
// tells the user `feature` is not in this build, to be printed before the run ends with 1.
std::optional<std::string> missing_qt_module(std::string_view feature);

// The loaded module's functions. Fails with zpx::Error naming the file when it cannot be
// loaded or is of another version.
const QtModuleApi& qt_module();

}  // namespace zpx::app
