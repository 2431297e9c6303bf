#include "app/update_module.h"

#include "app/module_loader.h"

#ifndef ZPX_MODULE_SUFFIX
#define ZPX_MODULE_SUFFIX ".so"
#endif

namespace zpx::app {

std::string update_module_file_name() { return std::string("zpx-env-update") + ZPX_MODULE_SUFFIX; }

const UpdateModuleApi& update_module() {
  return module_api<UpdateModuleApi>(update_module_file_name(), "zpx_update_module_api",
                                     UPDATE_MODULE_API_VERSION);
}

}  // namespace zpx::app
