#include "update/private_folder.h"

#include <system_error>

#include "base/error.h"
#include "base/text_file.h"

namespace zpx::update {

std::filesystem::path new_private_folder(const std::filesystem::path& parent,
                                         std::string_view prefix) {
  std::error_code ec;
  std::filesystem::create_directories(parent, ec);
  if (ec)
    throw Error("cannot create the temporary folder " + path_text(parent) + ": " + ec.message());
  return platform::new_folder_in(parent, prefix);
}

}  // namespace zpx::update
