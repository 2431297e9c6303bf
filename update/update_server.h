// The update server's addresses, made from the build setting ZPX_UPDATE_BASE_URL.
#pragma once

#include <string_view>

namespace zpx::update {

// Scheme and host, without a trailing slash.
extern const std::string_view UPDATE_BASE_URL;
// The version manifest.
extern const std::string_view UPDATE_VERSION_URL;
// The update package, unless the manifest names another address.
extern const std::string_view UPDATE_ZIP_URL;

}  // namespace zpx::update
