#include "update/update_server.h"

#ifndef ZPX_UPDATE_BASE_URL
#error "ZPX_UPDATE_BASE_URL must be set by the build"
#endif

namespace zpx::update {

// Constant-initialised from literals: ready before any static initialisation that reads them.
const std::string_view UPDATE_BASE_URL = ZPX_UPDATE_BASE_URL;
const std::string_view UPDATE_VERSION_URL = ZPX_UPDATE_BASE_URL "/dl/version.json";
const std::string_view UPDATE_ZIP_URL = ZPX_UPDATE_BASE_URL "/dl/ZPX-env.zip";

}  // namespace zpx::update
