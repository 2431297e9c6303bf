// A Qt module of another interface version, which the program must refuse by name.
#include "app/qt_module_api.h"

extern "C" ZPX_MODULE_EXPORT const zpx::app::QtModuleApi* zpx_qt_module_api() {
  static const zpx::app::QtModuleApi other = [] {
    zpx::app::QtModuleApi api{};
    api.version = zpx::app::QT_MODULE_API_VERSION + 1;
    return api;
  }();
  return &other;
}
