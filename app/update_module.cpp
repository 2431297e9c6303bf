#include "app/update_module.h"

#include <mutex>

#include "base/dynamic_library.h"
#include "base/error.h"
#include "base/resource_base.h"
#include "base/text_file.h"

#ifndef ZPX_MODULE_SUFFIX
#define ZPX_MODULE_SUFFIX ".so"
#endif

namespace zpx::app {

std::string update_module_file_name() { return std::string("zpx-env-update") + ZPX_MODULE_SUFFIX; }

const UpdateModuleApi& update_module() {
  static std::once_flag once;
  static const UpdateModuleApi* api = nullptr;
  std::call_once(once, [] {
    const auto path = executable_path().parent_path() / update_module_file_name();
    // Kept for the life of the process: Qt's own libraries are not made to be unloaded.
    static DynamicLibrary library(path);
    using Entry = const UpdateModuleApi* (*)();
    const UpdateModuleApi* loaded =
        reinterpret_cast<Entry>(library.symbol("zpx_update_module_api"))();
    if (loaded == nullptr || loaded->version != UPDATE_MODULE_API_VERSION) {
      throw Error(path_text(path) + ": is of another version than the program");
    }
    api = loaded;
  });
  return *api;
}

}  // namespace zpx::app
