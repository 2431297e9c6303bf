#include <process.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <system_error>

#include "base/file_facts.h"

namespace zpx {

namespace fs = std::filesystem;

// Windows keeps no owner or group bits the program could pass on; the read-only attribute shows
// as the missing write permissions.
std::optional<FileOwnership> ownership_of(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (ec) return std::nullopt;
  return FileOwnership{static_cast<unsigned>(status.permissions() & fs::perms::mask), -1, -1};
}

std::optional<std::string> write_refusal(const fs::path& path) {
  const std::optional<FileOwnership> facts = ownership_of(path);
  if (facts && (fs::perms(facts->mode) & fs::perms::owner_write) == fs::perms::none) {
    return std::string("Permission denied");
  }
  return std::nullopt;
}

// Windows folders have no sticky bit; a file in use shows when the rename is refused, and what
// was replaced is put back then.
std::optional<std::string> replace_refusal(const fs::path&) { return std::nullopt; }

std::string write_new_file(const fs::path& path, std::string_view bytes,
                           const std::optional<FileOwnership>& like) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(path, ec))) {
    return "cannot create a temporary file beside it: " + std::string(std::strerror(EEXIST));
  }
  errno = 0;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const auto reason = [](const char* what) {
    const int error = errno;
    return error == 0 ? std::string(what) : std::string(what) + ": " + std::strerror(error);
  };
  if (!out) return reason("cannot create a temporary file beside it");
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.flush();
  out.close();
  if (out.fail()) return reason("writing the temporary file failed");
  if (like && (fs::perms(like->mode) & fs::perms::owner_write) == fs::perms::none) {
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove, ec);
  }
  return "";
}

// The process id mixed with the clock: two writers at one moment hardly share both.
unsigned temporary_name_seed() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  return static_cast<unsigned>(::_getpid()) * 2654435761u ^ static_cast<unsigned>(now);
}

}  // namespace zpx
