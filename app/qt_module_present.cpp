#include "app/qt_module.h"

namespace zpx::app {

std::optional<std::string> missing_qt_module(std::string_view) { return std::nullopt; }

}  // namespace zpx::app
