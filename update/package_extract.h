// The update package unpacked beneath a folder, whatever its entries are named.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace zpx::update {

// Where the entry `name` lands, relative to the extract folder: "/" and "\" both separate,
// drive letters ("C:"), empty, "." and ".." parts are dropped, so the path never leaves the
// folder. Nothing when no part remains.
std::optional<std::filesystem::path> entry_path(std::string_view name);

// Extracts every entry of the ZIP archive `zip` beneath `folder` (made as needed) with libzip,
// in chunks. A symbolic-link entry creates nothing. Unix modes are kept to their permission
// bits. Fails with zpx::Error when the file is no ZIP archive or an entry cannot be read or
// written.
void extract_package(const std::filesystem::path& zip, const std::filesystem::path& folder);

}  // namespace zpx::update
