#include <windows.h>

#include <system_error>

#include "base/text_file.h"
#include "update/replace_check.h"

namespace zpx::update {

// Windows has no owner per file that would stop the copy; a read-only file would.
std::optional<std::string> replace_blocker(const std::filesystem::path& program_folder) {
  std::error_code ec;
  for (std::filesystem::recursive_directory_iterator it(program_folder, ec), end; it != end;
       it.increment(ec)) {
    if (ec) break;
    const DWORD attributes = GetFileAttributesW(it->path().c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
        !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      return path_text(it->path()) + " is read-only";
    }
  }
  if (ec) return path_text(program_folder) + " cannot be read: " + ec.message();
  return std::nullopt;
}

}  // namespace zpx::update
