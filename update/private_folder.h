// The update folder, kept to its owner: it lies in a temporary folder that others may share.
#pragma once

#include <filesystem>

namespace zpx::update {

// Fails with zpx::Error unless `folder` is a folder (not a link) of the running user; on POSIX
// systems it is then made readable and writable by that user alone, so nobody else can swap
// the package or the script between their writing and their use.
void keep_private(const std::filesystem::path& folder);

}  // namespace zpx::update
