#include "app/qt_module.h"

#include "app/module_loader.h"

#ifndef ZPX_MODULE_SUFFIX
#define ZPX_MODULE_SUFFIX ".so"
#endif

namespace zpx::app {

std::string qt_module_file_name() { return std::string("zpx-env-qt") + ZPX_MODULE_SUFFIX; }

const QtModuleApi& qt_module() {
  return module_api<QtModuleApi>(qt_module_file_name(), "zpx_qt_module_api", QT_MODULE_API_VERSION);
}

}  // namespace zpx::app
