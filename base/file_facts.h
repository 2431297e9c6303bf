// What replacing a file in place needs to know of it and to give its successor: its
// permissions and owner, whether this process may write it, and new files made like it. The
// platform parts are in file_facts_posix.cpp and file_facts_win.cpp.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zpx {

// A file's permission bits and owner as the system keeps them; on Windows only the read-only
// attribute counts.
struct FileOwnership {
  unsigned mode = 0;
  long owner = -1;
  long group = -1;
};

// The ownership of the file at `path` (links followed), or nothing when it cannot be examined.
std::optional<FileOwnership> ownership_of(const std::filesystem::path& path);

// The system's reason why this process may not write the file at `path` in place ("Permission
// denied", "Read-only file system"), or nothing when it may.
std::optional<std::string> write_refusal(const std::filesystem::path& path);

// Why this process may not put another file in the place of the one at `path` (the link
// itself when it is one), or nothing when it may: in a folder with the sticky bit only the
// file's or the folder's owner may, whatever the folder's write permission says.
std::optional<std::string> replace_refusal(const std::filesystem::path& path);

// Makes a new file at `path`, which must not exist yet (a link there is not followed), holding
// `bytes`, with the permissions and, where this process may set it, the owner of `like`; with
// the system's default permissions when `like` is nothing. Empty on success, else what failed
// with the system's reason.
std::string write_new_file(const std::filesystem::path& path, std::string_view bytes,
                           const std::optional<FileOwnership>& like);

// A number drawn once per process for the names of its temporary files: no two processes
// writing beside each other at once should draw the same.
unsigned temporary_name_seed();

#ifndef _WIN32
// replace_refusal from the facts of the folder and of the file in it.
std::optional<std::string> sticky_refusal(unsigned folder_mode, long folder_owner, long file_owner);

// The same for `path` relative to the open folder `folder` (a descriptor).
std::string write_new_file_at(int folder, const std::filesystem::path& path, std::string_view bytes,
                              const std::optional<FileOwnership>& like);
#endif

}  // namespace zpx
