// The members of the update manifest that name a package, read for this platform.
#pragma once

#include <optional>
#include <string>

#include "base/json.h"

namespace zpx::update {

// The package address: the manifest's url unless absent, null or empty, else UPDATE_ZIP_URL.
std::string package_url(const json& manifest);

// One manifest names the Linux and the Windows package: its top-level url, sha256 and
// signature are the Linux package's, which programs that know no other member take, and a
// "windows" object holds the Windows package's members. The manifest as the program of
// `windows` or not reads it: on Windows, when that object is there, the three members are the
// object's (one it lacks is absent); every other member, and every member elsewhere, stays.
json platform_manifest(const json& manifest, bool windows);

// The address of the Debian package: the url of the manifest's "deb" object when it is a
// non-empty text, else nothing.
std::optional<std::string> deb_url(const json& manifest);

// platform_manifest for the platform this program was built for.
json platform_manifest(const json& manifest);

}  // namespace zpx::update
