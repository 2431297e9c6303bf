#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/folder_handle.h"

namespace zpx {
namespace {

int fd_of(std::intptr_t handle) { return static_cast<int>(handle); }

FileIdentity identity_of(const struct stat& facts) {
  return {static_cast<std::uint64_t>(facts.st_dev), static_cast<std::uint64_t>(facts.st_ino),
          static_cast<std::uint64_t>(facts.st_nlink)};
}

std::error_code last_error(int result) {
  return result == 0 ? std::error_code() : std::error_code(errno, std::generic_category());
}

}  // namespace

std::optional<FolderHandle> FolderHandle::open(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  return FolderHandle(fd, path);
}

FolderHandle::FolderHandle(FolderHandle&& other) noexcept
    : handle_(other.handle_), path_(std::move(other.path_)) {
  other.handle_ = -1;
}

FolderHandle::~FolderHandle() {
  if (handle_ >= 0) ::close(fd_of(handle_));
}

std::optional<FolderHandle> FolderHandle::sub(const std::filesystem::path& name, bool make,
                                              bool& made, bool& link) const {
  made = false;
  link = false;
  if (make && ::mkdirat(fd_of(handle_), name.c_str(), 0777) == 0) made = true;
  const int fd =
      ::openat(fd_of(handle_), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    struct stat facts {};
    link = ::fstatat(fd_of(handle_), name.c_str(), &facts, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISLNK(facts.st_mode);
    return std::nullopt;
  }
  return FolderHandle(fd, path_ / name);
}

FolderHandle::Read FolderHandle::read(const std::filesystem::path& name,
                                      std::uintmax_t max_bytes) const {
  Read result;
  // Not blocking: a named pipe put there would wait for a writer.
  const int fd = ::openat(fd_of(handle_), name.c_str(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ELOOP) {
      result.link = true;
    } else {
      result.failure = std::strerror(errno);
    }
    return result;
  }
  struct stat facts {};
  if (::fstat(fd, &facts) != 0 || !S_ISREG(facts.st_mode)) {
    result.failure = "not a regular file";
  } else if (static_cast<std::uintmax_t>(facts.st_size) > max_bytes) {
    result.too_large = true;
    result.failure = "larger than " + std::to_string(max_bytes >> 20) + " MiB (" +
                     std::to_string(facts.st_size) + " bytes), too large for a document";
  } else {
    result.identity = identity_of(facts);
    std::string bytes(static_cast<std::size_t>(facts.st_size), '\0');
    std::size_t got = 0;
    while (true) {
      if (got == bytes.size()) bytes.resize(bytes.size() + 4096);
      const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        result.failure = std::strerror(errno);
        break;
      }
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
      if (got > max_bytes) {
        result.failure = "larger than " + std::to_string(max_bytes >> 20) + " MiB";
        break;
      }
    }
    bytes.resize(got);
    if (result.failure.empty()) result.bytes = std::move(bytes);
  }
  ::close(fd);
  return result;
}

std::string FolderHandle::write_new(const std::filesystem::path& name, std::string_view bytes,
                                    const std::optional<FileOwnership>& like) const {
  return write_new_file_at(fd_of(handle_), name, bytes, like);
}

std::error_code FolderHandle::rename(const std::filesystem::path& from,
                                     const std::filesystem::path& to) const {
  return last_error(::renameat(fd_of(handle_), from.c_str(), fd_of(handle_), to.c_str()));
}

std::error_code FolderHandle::remove(const std::filesystem::path& name) const {
  return last_error(::unlinkat(fd_of(handle_), name.c_str(), 0));
}

std::error_code FolderHandle::remove_folder(const std::filesystem::path& name) const {
  return last_error(::unlinkat(fd_of(handle_), name.c_str(), AT_REMOVEDIR));
}

std::error_code FolderHandle::link(const std::filesystem::path& from,
                                   const std::filesystem::path& to) const {
  return last_error(::linkat(fd_of(handle_), from.c_str(), fd_of(handle_), to.c_str(), 0));
}

std::optional<FileOwnership> FolderHandle::ownership(const std::filesystem::path& name) const {
  struct stat facts {};
  // What a link leads to is no file of this folder: its owner and mode must not pass to the new
  // file, should the entry have become a link since it was read.
  if (::fstatat(fd_of(handle_), name.c_str(), &facts, AT_SYMLINK_NOFOLLOW) != 0 ||
      S_ISLNK(facts.st_mode)) {
    return std::nullopt;
  }
  return FileOwnership{static_cast<unsigned>(facts.st_mode & 07777),
                       static_cast<long>(facts.st_uid), static_cast<long>(facts.st_gid)};
}

std::optional<std::string> FolderHandle::replace_refusal(const std::filesystem::path& name) const {
  struct stat folder {};
  struct stat file {};
  if (::fstat(fd_of(handle_), &folder) != 0 ||
      ::fstatat(fd_of(handle_), name.c_str(), &file, AT_SYMLINK_NOFOLLOW) != 0) {
    return std::nullopt;
  }
  return sticky_refusal(folder.st_mode, static_cast<long>(folder.st_uid),
                        static_cast<long>(file.st_uid));
}

std::optional<FileIdentity> FolderHandle::identity(const std::filesystem::path& name) const {
  struct stat facts {};
  if (::fstatat(fd_of(handle_), name.c_str(), &facts, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(facts.st_mode)) {
    return std::nullopt;
  }
  return identity_of(facts);
}

std::optional<FolderHandle::Entry> FolderHandle::entry(const std::filesystem::path& name) const {
  struct stat facts {};
  if (::fstatat(fd_of(handle_), name.c_str(), &facts, AT_SYMLINK_NOFOLLOW) != 0) {
    return std::nullopt;
  }
  Entry entry;
  if (!S_ISLNK(facts.st_mode)) {
    entry.ownership =
        FileOwnership{static_cast<unsigned>(facts.st_mode & 07777), static_cast<long>(facts.st_uid),
                      static_cast<long>(facts.st_gid)};
  }
  entry.file = S_ISREG(facts.st_mode);
  entry.folder = S_ISDIR(facts.st_mode);
  entry.owner = static_cast<long>(facts.st_uid);
  return entry;
}

std::optional<std::string> FolderHandle::replace_refusal(const std::filesystem::path&,
                                                         const Entry& entry) const {
  struct stat folder {};
  if (::fstat(fd_of(handle_), &folder) != 0) return std::nullopt;
  return sticky_refusal(folder.st_mode, static_cast<long>(folder.st_uid), entry.owner);
}

bool FolderHandle::holds_file(const std::filesystem::path& name) const {
  struct stat facts {};
  return ::fstatat(fd_of(handle_), name.c_str(), &facts, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISREG(facts.st_mode);
}

}  // namespace zpx
