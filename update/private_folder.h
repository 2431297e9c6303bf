// The folder of one update attempt, kept to its owner: it lies in a temporary folder that
// others may share.
#pragma once

#include <filesystem>
#include <string_view>

namespace zpx::update {

// Makes a new folder beneath `parent` (created with its missing parents) named `prefix`
// followed by a unique tail, which nobody else can have made, entered or linked: mkdtemp and
// mode 0700 on POSIX. Fails with zpx::Error.
std::filesystem::path new_private_folder(const std::filesystem::path& parent,
                                         std::string_view prefix);

// Whether `folder` is a folder (not a link) that the running user owns, and on POSIX systems
// that nobody else may enter or change: what new_private_folder made.
bool is_private_folder(const std::filesystem::path& folder);

namespace platform {

// new_private_folder's new folder beneath `parent`, which exists: private_folder_posix.cpp or
// private_folder_win.cpp.
std::filesystem::path new_folder_in(const std::filesystem::path& parent, std::string_view prefix);

}  // namespace platform

}  // namespace zpx::update
