// A loadable library opened by its full path and kept for the life of the process.
#pragma once

#include <filesystem>
#include <string>

namespace zpx {

class DynamicLibrary {
 public:
  // Opens exactly the file at `path`, never another copy found by a search. Fails with
  // zpx::Error holding the system's reason.
  explicit DynamicLibrary(const std::filesystem::path& path);

  // The address of the exported symbol; fails with zpx::Error when it is missing.
  void* symbol(const std::string& name) const;

 private:
  void* handle_;
  std::string shown_as_;
};

}  // namespace zpx
