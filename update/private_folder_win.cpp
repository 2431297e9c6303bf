#include <system_error>

#include "compiler/error.h"
#include "update/path_text.h"
#include "update/private_folder.h"

namespace zpx::update {

// The temporary folder on Windows is the user's own (under the profile), so a folder of ours
// there needs no more than not being a link.
void keep_private(const std::filesystem::path& folder) {
  std::error_code ec;
  if (std::filesystem::symlink_status(folder, ec).type() != std::filesystem::file_type::directory) {
    throw Error("cannot create the update folder " + path_text(folder));
  }
}

}  // namespace zpx::update
