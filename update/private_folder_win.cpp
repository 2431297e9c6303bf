#include <windows.h>

#include <random>

#include "base/error.h"
#include "base/text_file.h"
#include "update/private_folder.h"

namespace zpx::update {

// The temporary folder on Windows is the user's own (under the profile); CreateDirectoryW
// fails on a name that exists, so a folder it makes is a new one.
std::filesystem::path platform::new_folder_in(const std::filesystem::path& parent,
                                              std::string_view prefix) {
  std::random_device random;
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string tail;
    for (int i = 0; i < 8; ++i) tail += kDigits[random() % 36];
    const std::filesystem::path folder = parent / utf8_path(std::string(prefix) + tail);
    if (CreateDirectoryW(folder.c_str(), nullptr)) return folder;
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  throw Error("cannot create an update folder in " + path_text(parent) + " (Windows error " +
              std::to_string(GetLastError()) + ")");
}

bool is_private_folder(const std::filesystem::path& folder) {
  std::error_code ec;
  return std::filesystem::symlink_status(folder, ec).type() ==
         std::filesystem::file_type::directory;
}

}  // namespace zpx::update
