#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/error.h"
#include "base/text_file.h"
#include "update/private_folder.h"

namespace zpx::update {

std::filesystem::path platform::new_folder_in(const std::filesystem::path& parent,
                                              std::string_view prefix) {
  std::string name = (parent / prefix).string() + "XXXXXX";
  if (mkdtemp(name.data()) == nullptr) {
    throw Error("cannot create an update folder in " + path_text(parent) + ": " +
                std::strerror(errno));
  }
  return name;
}

bool is_private_folder(const std::filesystem::path& folder) {
  struct stat facts {};
  return lstat(folder.c_str(), &facts) == 0 && S_ISDIR(facts.st_mode) &&
         facts.st_uid == geteuid() && (facts.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

}  // namespace zpx::update
