// Whether an update can replace the program folder at all, asked before anything is
// downloaded or started: a script that cannot put every file in place must never begin.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace zpx::update {

// Why the running user cannot replace every file and folder of `program_folder`, in one line
// that names the first place found: a folder that is not writable (read-only, or on a
// read-only file system), or a file or folder of another owner. Nothing when all can be
// replaced.
std::optional<std::string> replace_blocker(const std::filesystem::path& program_folder);

}  // namespace zpx::update
