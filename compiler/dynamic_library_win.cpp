#include <windows.h>

#include "compiler/dynamic_library.h"
#include "compiler/error.h"

namespace zpx {

DynamicLibrary::DynamicLibrary(const std::filesystem::path& path) : shown_as_(path.string()) {
  // The altered search path makes the module's own folder the one searched for what it needs.
  const std::filesystem::path absolute = std::filesystem::absolute(path);
  HMODULE module = LoadLibraryExW(absolute.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (module == nullptr) {
    throw Error(shown_as_ + ": cannot be loaded (error " + std::to_string(GetLastError()) + ")");
  }
  handle_ = module;
}

void* DynamicLibrary::symbol(const std::string& name) const {
  FARPROC address = GetProcAddress(static_cast<HMODULE>(handle_), name.c_str());
  if (address == nullptr) throw Error(shown_as_ + ": has no symbol " + name);
  return reinterpret_cast<void*>(address);
}

}  // namespace zpx
