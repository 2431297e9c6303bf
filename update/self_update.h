// Replacing the program folder with the published package: download, checks, extraction, the
// update script and its detached start. No widget; needs only that a QCoreApplication exists.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "base/json.h"
#include "update/manifest_members.h"
#include "update/package_download.h"
#include "update/update_target.h"

namespace zpx::update {

// Downloads the package of `manifest` (its url, sha256 and signature members), checks it,
// extracts it, makes the new program runnable and proves it can start, writes the update
// script and starts it detached, then returns. Refuses at once a program folder that cannot be
// replaced whole. Each attempt works in a new private folder of the temporary folder, which the
// script removes at its end and a failed attempt removes at once. Creates its own network
// manager on the calling thread. Fails with zpx::Error (an UpdateError where the reason has a
// kind), whose text is what the warning dialog shows.
void do_update(const json& manifest, const DownloadProgress& progress = {},
               const UpdateTarget& target = running_program());

}  // namespace zpx::update
