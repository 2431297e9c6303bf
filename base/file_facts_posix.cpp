#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "base/file_facts.h"

namespace zpx {
namespace {

std::string with_reason(const char* what, int error) {
  return std::string(what) + ": " + std::strerror(error);
}

}  // namespace

std::optional<FileOwnership> ownership_of(const std::filesystem::path& path) {
  struct stat facts {};
  if (::stat(path.c_str(), &facts) != 0) return std::nullopt;
  return FileOwnership{static_cast<unsigned>(facts.st_mode & 07777),
                       static_cast<long>(facts.st_uid), static_cast<long>(facts.st_gid)};
}

std::optional<std::string> write_refusal(const std::filesystem::path& path) {
  // The effective ids decide, as they would for opening the file to write it.
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) return std::nullopt;
  return std::string(std::strerror(errno));
}

std::optional<std::string> replace_refusal(const std::filesystem::path& path) {
  struct stat file {};
  struct stat folder {};
  if (::lstat(path.c_str(), &file) != 0) return std::nullopt;
  const std::filesystem::path parent = path.parent_path().empty() ? "." : path.parent_path();
  if (::stat(parent.c_str(), &folder) != 0) return std::nullopt;
  return sticky_refusal(folder.st_mode, folder.st_uid, file.st_uid);
}

std::optional<std::string> sticky_refusal(unsigned folder_mode, long folder_owner,
                                          long file_owner) {
  if ((folder_mode & S_ISVTX) == 0) return std::nullopt;
  const auto self = static_cast<long>(::geteuid());
  // The owner's privilege of the superuser passes the sticky bit.
  if (self == 0 || file_owner == self || folder_owner == self) return std::nullopt;
  return std::string(
      "it belongs to another user and its folder has the sticky bit, so only its "
      "owner may replace it");
}

unsigned temporary_name_seed() {
  // One call to the kernel: std::random_device probes the processor first, which costs more
  // than the rest of a small write.
  unsigned seed = 0;
  if (::getrandom(&seed, sizeof seed, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof seed)) {
    return seed;
  }
  // Without one, the process id mixed with the clock: two writers at one moment hardly share both.
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  return static_cast<unsigned>(::getpid()) * 2654435761u ^ static_cast<unsigned>(now);
}

std::string write_new_file(const std::filesystem::path& path, std::string_view bytes,
                           const std::optional<FileOwnership>& like) {
  return write_new_file_at(AT_FDCWD, path, bytes, like);
}

std::string write_new_file_at(int folder, const std::filesystem::path& path, std::string_view bytes,
                              const std::optional<FileOwnership>& like) {
  // Born with no more permissions than it ends with, whoever turns out to own it, so a secret's
  // copy is never readable by others in between: this process gets the owner's bits, everyone
  // else only what the owner, the group and the others all keep. For the usual 0644 or 0600
  // that is the whole mode, and nothing is left to change after.
  const auto final_mode = static_cast<mode_t>(like ? like->mode : 0);
  const mode_t kept_by_all = (final_mode >> 6) & (final_mode >> 3) & final_mode & 07;
  const mode_t initial =
      like ? (final_mode & 0700) | S_IRUSR | S_IWUSR | (kept_by_all << 3) | kept_by_all : 0666;
  const int fd =
      ::openat(folder, path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, initial);
  if (fd < 0) return with_reason("cannot create a temporary file beside it", errno);
  std::string failure;
  struct stat born {};
  // The umask, a folder's set-group-id bit or its default ACL decide what the file got.
  const bool known = like && ::fstat(fd, &born) == 0;
  const bool owned = known && static_cast<long>(born.st_uid) == like->owner &&
                     static_cast<long>(born.st_gid) == like->group;
  if (like && !owned) {
    // Only where the process may: an owner that cannot be given stays ours. The owner first,
    // since a change of owner clears the set-id bits.
    if (::fchown(fd, static_cast<uid_t>(like->owner), static_cast<gid_t>(like->group)) != 0) {
      if (::fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(like->group)) != 0) {
        errno = 0;
      }
    }
  }
  if (like && !(owned && (born.st_mode & 07777) == final_mode)) {
    if (::fchmod(fd, final_mode) != 0) {
      failure = with_reason("cannot set the permissions of the temporary file", errno);
    }
  }
  std::size_t written = 0;
  while (failure.empty() && written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failure = with_reason("writing the temporary file failed", n < 0 ? errno : EIO);
      break;
    }
    written += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0 && failure.empty()) {
    failure = with_reason("writing the temporary file failed", errno);
  }
  return failure;
}

}  // namespace zpx
