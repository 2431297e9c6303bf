// Whether a newer version is published, and the version report of --check-update.
#pragma once

#include <optional>
#include <string>

#include "base/json.h"
#include "update/manifest_fetch.h"

namespace zpx::update {

// The manifest when it has a member and its version is newer than the program version; else
// nothing. Fetches the manifest once; reports nothing.
std::optional<json> update_available(const FetchSettings& settings = {});

// The version report line "현재 v{version} · 원격 {remote} · 업데이트 {answer}", without its line
// break: remote from a first request ("?" without a manifest that has members, or without a
// version in it), the answer from `update_available`, a second request.
std::string version_report(const FetchSettings& settings = {});

}  // namespace zpx::update
