#include <windows.h>

#include <fstream>

#include "base/folder_handle.h"
#include "base/text_file.h"

namespace zpx {
namespace {

namespace fs = std::filesystem;

// Held without FILE_SHARE_DELETE, a folder cannot be renamed, removed or replaced by a link
// while the handle is open, so its path names the same folder to the end; a reparse point (a
// link or junction) is refused, not followed.
HANDLE open_folder(const fs::path& path, bool& link) {
  link = false;
  HANDLE handle = ::CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  BY_HANDLE_FILE_INFORMATION facts{};
  if (!::GetFileInformationByHandle(handle, &facts) ||
      (facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      (facts.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    link = (facts.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    ::CloseHandle(handle);
    return nullptr;
  }
  return handle;
}

bool is_reparse_point(const fs::path& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

}  // namespace

std::optional<FolderHandle> FolderHandle::open(const fs::path& path) {
  // The target itself may be reached through a link the user named: open what it leads to.
  std::error_code ec;
  const fs::path resolved = fs::canonical(path, ec);
  if (ec) return std::nullopt;
  bool link = false;
  HANDLE handle = open_folder(resolved, link);
  if (handle == nullptr) return std::nullopt;
  return FolderHandle(reinterpret_cast<std::intptr_t>(handle), resolved);
}

FolderHandle::FolderHandle(FolderHandle&& other) noexcept
    : handle_(other.handle_), path_(std::move(other.path_)) {
  other.handle_ = 0;
}

FolderHandle::~FolderHandle() {
  if (handle_ != 0) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

std::optional<FolderHandle> FolderHandle::sub(const fs::path& name, bool make, bool& made,
                                              bool& link) const {
  made = false;
  const fs::path path = path_ / name;
  if (make && ::CreateDirectoryW(path.c_str(), nullptr)) made = true;
  HANDLE handle = open_folder(path, link);
  if (handle == nullptr) return std::nullopt;
  return FolderHandle(reinterpret_cast<std::intptr_t>(handle), path);
}

FolderHandle::Read FolderHandle::read(const fs::path& name, std::uintmax_t max_bytes) const {
  Read result;
  const fs::path path = path_ / name;
  if (is_reparse_point(path)) {
    result.link = true;
    return result;
  }
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(path, ec))) {
    result.failure = "not a regular file";
    return result;
  }
  const std::uintmax_t size = fs::file_size(path, ec);
  if (!ec && size > max_bytes) {
    result.too_large = true;
    result.failure = "larger than " + std::to_string(max_bytes >> 20) + " MiB (" +
                     std::to_string(size) + " bytes), too large for a document";
    return result;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    result.failure = "cannot be opened for reading";
    return result;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    result.failure = "read failed";
    return result;
  }
  result.bytes = std::move(bytes);
  return result;
}

std::string FolderHandle::write_new(const fs::path& name, std::string_view bytes,
                                    const std::optional<FileOwnership>& like) const {
  return write_new_file(path_ / name, bytes, like);
}

std::error_code FolderHandle::rename(const fs::path& from, const fs::path& to) const {
  std::error_code ec;
  fs::rename(path_ / from, path_ / to, ec);
  return ec;
}

std::error_code FolderHandle::remove(const fs::path& name) const {
  std::error_code ec;
  if (!::DeleteFileW((path_ / name).c_str())) {
    ec = std::error_code(static_cast<int>(::GetLastError()), std::system_category());
  }
  return ec;
}

std::error_code FolderHandle::remove_folder(const fs::path& name) const {
  std::error_code ec;
  if (!::RemoveDirectoryW((path_ / name).c_str())) {
    ec = std::error_code(static_cast<int>(::GetLastError()), std::system_category());
  }
  return ec;
}

std::error_code FolderHandle::link(const fs::path& from, const fs::path& to) const {
  std::error_code ec;
  fs::create_hard_link(path_ / from, path_ / to, ec);
  return ec;
}

std::optional<FileOwnership> FolderHandle::ownership(const fs::path& name) const {
  return ownership_of(path_ / name);
}

std::optional<std::string> FolderHandle::replace_refusal(const fs::path& name) const {
  return zpx::replace_refusal(path_ / name);
}

// Windows refuses to rename or remove a second name of a file that another program holds open
// without sharing its deletion, so a backup there is always a copy and no file's identity is
// told.
std::optional<FileIdentity> FolderHandle::identity(const fs::path&) const { return std::nullopt; }

std::optional<FolderHandle::Entry> FolderHandle::entry(const fs::path& name) const {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path_ / name, ec);
  if (ec) return std::nullopt;
  Entry entry;
  entry.ownership = ownership(name);
  entry.file = holds_file(name);
  entry.folder = fs::is_directory(status);
  return entry;
}

std::optional<std::string> FolderHandle::replace_refusal(const fs::path& name, const Entry&) const {
  return replace_refusal(name);
}

bool FolderHandle::holds_file(const fs::path& name) const {
  std::error_code ec;
  return !is_reparse_point(path_ / name) &&
         fs::is_regular_file(fs::symlink_status(path_ / name, ec));
}

}  // namespace zpx
