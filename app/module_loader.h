// Loading one of the program's modules from the executable's folder, the first time it is needed.
#pragma once

#include <mutex>
#include <string>

#include "base/dynamic_library.h"
#include "base/error.h"
#include "base/resource_base.h"
#include "base/text_file.h"

namespace zpx::app {

// The function table that the module `file_name` beside the executable returns from its export
// `entry`, loaded once and kept for the life of the process (Qt's own libraries are not made to
// be unloaded). Fails with zpx::Error naming the file when it cannot be loaded or its table is
// not of `version`.
template <typename Api>
const Api& module_api(const std::string& file_name, const char* entry, int version) {
  static std::once_flag once;
  static const Api* api = nullptr;
  std::call_once(once, [&] {
    const auto path = executable_path().parent_path() / file_name;
    static DynamicLibrary library(path);
    using Entry = const Api* (*)();
    const Api* loaded = reinterpret_cast<Entry>(library.symbol(entry))();
    if (loaded == nullptr || loaded->version != version) {
      throw Error(path_text(path) + ": is of another version than the program");
    }
    api = loaded;
  });
  return *api;
}

}  // namespace zpx::app
