#include "update/new_program.h"

#include <system_error>

#include "compiler/error.h"
#include "update/path_text.h"

namespace zpx::update {

void require_executable(const std::filesystem::path& new_folder,
                        const std::string& executable_name) {
  std::error_code ec;
  const std::filesystem::path name = utf8_path(executable_name);
  // A bare file name only: a name with a folder in it could point anywhere.
  if (name.empty() || name != name.filename() ||
      !std::filesystem::exists(std::filesystem::symlink_status(new_folder / name, ec))) {
    throw Error(MISSING_EXECUTABLE);
  }
}

}  // namespace zpx::update
