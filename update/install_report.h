// What a failed update script left for the program it started again.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace zpx::update {

// The reason that a failed update script wrote into its update folder in `temp_folder`, once:
// the folder is removed as it is read. Only the running user's own private update folders
// count, so nobody else sharing the temporary folder can put words in. With several, the
// newest is told and all are removed.
std::optional<std::string> take_install_report(const std::filesystem::path& temp_folder);

}  // namespace zpx::update
