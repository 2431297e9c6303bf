// An open folder whose entries are reached through it rather than by path: once a folder is
// held, a link put in its place or in the place of a folder above it changes nothing of what
// is read or written there. The platform parts are in folder_handle_posix.cpp and
// folder_handle_win.cpp.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "base/file_facts.h"

namespace zpx {

// Which file a name leads to, and by how many names: two names of one file have equal `volume`
// and `index`.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  std::uint64_t names = 0;
};

class FolderHandle {
 public:
  // The folder at `path` (links in `path` itself followed: the user named it), or nothing.
  static std::optional<FolderHandle> open(const std::filesystem::path& path);

  FolderHandle(FolderHandle&& other) noexcept;
  FolderHandle& operator=(FolderHandle&&) = delete;
  FolderHandle(const FolderHandle&) = delete;
  ~FolderHandle();

  // Its entry `name` (one part of a path) as a folder, never through a link: when `make`, made
  // first if missing (`made` tells). Nothing when it is missing, a link or no folder; `link`
  // tells a link.
  std::optional<FolderHandle> sub(const std::filesystem::path& name, bool make, bool& made,
                                  bool& link) const;

  // The bytes of the regular file `name`, not through a link, at most `max_bytes`: nothing when
  // `name` is a link (the caller decides about it). Fails with the system's reason.
  struct Read {
    std::optional<std::string> bytes;
    bool link = false;
    bool too_large = false;
    std::string failure;                   // empty on success
    std::optional<FileIdentity> identity;  // of the file read, when the system tells it
  };
  Read read(const std::filesystem::path& name, std::uintmax_t max_bytes) const;

  // write_new_file for the entry `name` of this folder.
  std::string write_new(const std::filesystem::path& name, std::string_view bytes,
                        const std::optional<FileOwnership>& like) const;
  std::error_code rename(const std::filesystem::path& from, const std::filesystem::path& to) const;
  std::error_code remove(const std::filesystem::path& name) const;
  std::error_code remove_folder(const std::filesystem::path& name) const;
  std::error_code link(const std::filesystem::path& from, const std::filesystem::path& to) const;
  // ownership_of and replace_refusal for the entry `name` of this folder.
  std::optional<FileOwnership> ownership(const std::filesystem::path& name) const;
  std::optional<std::string> replace_refusal(const std::filesystem::path& name) const;

  // The identity of the regular file `name` itself (a link has none; on Windows, nothing).
  std::optional<FileIdentity> identity(const std::filesystem::path& name) const;

  // True when `name` is a regular file itself (a link is not).
  bool holds_file(const std::filesystem::path& name) const;

  // What ownership() and holds_file() tell of the entry `name`, and whether it is a folder
  // itself, from one look at it: nothing when it cannot be examined (there is none).
  struct Entry {
    std::optional<FileOwnership> ownership;
    bool file = false;
    bool folder = false;
    long owner = -1;  // of the entry itself, a link's own
  };
  std::optional<Entry> entry(const std::filesystem::path& name) const;
  // replace_refusal for the entry `name` as entry() found it.
  std::optional<std::string> replace_refusal(const std::filesystem::path& name,
                                             const Entry& entry) const;

  // Where the folder was when it was opened, for messages.
  const std::filesystem::path& path() const { return path_; }

 private:
  FolderHandle(std::intptr_t handle, std::filesystem::path path)
      : handle_(handle), path_(std::move(path)) {}
  std::intptr_t handle_;
  std::filesystem::path path_;
};

}  // namespace zpx
