#include "app/qt_module.h"

namespace zpx::app {

// The module's file is never looked for, so a stray one from another build cannot stand in.
std::optional<std::string> missing_qt_module(std::string_view feature) {
  return "zpx-env: " + std::string(feature) +
         " is not in this build: it needs the Qt module (AI tools, network, window), which this "
         "build does not have";
}

}  // namespace zpx::app
