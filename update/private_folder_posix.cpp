#include <sys/stat.h>
#include <unistd.h>

#include "compiler/error.h"
#include "update/path_text.h"
#include "update/private_folder.h"

namespace zpx::update {

void keep_private(const std::filesystem::path& folder) {
  struct stat facts {};
  if (lstat(folder.c_str(), &facts) != 0 || !S_ISDIR(facts.st_mode)) {
    throw Error("cannot create the update folder " + path_text(folder));
  }
  // Someone else's folder of that name, which we could not remove.
  if (facts.st_uid != geteuid() || chmod(folder.c_str(), S_IRWXU) != 0) {
    throw Error("the update folder belongs to someone else: " + path_text(folder));
  }
}

}  // namespace zpx::update
