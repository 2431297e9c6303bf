// The functions through which the program reaches the update server and installs a package:
// the network, ZIP and crypto code lives in a module of its own, loaded the first time one of
// them is needed, so that neither the headless run nor the window's first frame waits for it.
#pragma once

#include <optional>
#include <string>

#include "app/module_result.h"
#include "base/json.h"
#include "update/package_download.h"
#include "update/update_error.h"

namespace zpx::app {

inline constexpr int UPDATE_MODULE_API_VERSION = 1;

struct UpdateModuleApi {
  int version;
  // The manifest of a newer version, as this platform reads it, or nothing.
  ModuleResult<std::optional<json>> (*check)();
  // The version report line of --check-update, without its line break.
  ModuleResult<std::string> (*version_report)();
  // Installs the package of `manifest` for the running program; nothing when the update script
  // was started, else the reason with its kind.
  ModuleResult<std::optional<update::UpdateError>> (*install)(
      const json& manifest, const update::DownloadProgress& progress);
};

}  // namespace zpx::app

// The module's one export.
extern "C" ZPX_MODULE_EXPORT const zpx::app::UpdateModuleApi* zpx_update_module_api();
