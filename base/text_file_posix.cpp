#include <sys/stat.h>

#include <cerrno>

#include "base/text_file.h"

namespace zpx {

std::string_view platform_line_end() { return "\n"; }

PathFacts path_facts(const std::filesystem::path& path) {
  using std::filesystem::file_type;
  struct stat facts {};
  if (::stat(path.c_str(), &facts) != 0) {
    return {std::filesystem::file_status(errno == ENOENT || errno == ENOTDIR ? file_type::not_found
                                                                             : file_type::none),
            std::nullopt};
  }
  const auto perms = static_cast<std::filesystem::perms>(facts.st_mode & 07777);
  file_type type = file_type::unknown;
  if (S_ISREG(facts.st_mode)) {
    return {std::filesystem::file_status(file_type::regular, perms),
            static_cast<std::uintmax_t>(facts.st_size)};
  }
  if (S_ISDIR(facts.st_mode)) type = file_type::directory;
  if (S_ISFIFO(facts.st_mode)) type = file_type::fifo;
  if (S_ISSOCK(facts.st_mode)) type = file_type::socket;
  if (S_ISBLK(facts.st_mode)) type = file_type::block;
  if (S_ISCHR(facts.st_mode)) type = file_type::character;
  return {std::filesystem::file_status(type, perms), std::nullopt};
}

}  // namespace zpx
