// The update module's side of the boundary.
#include "app/update_module_api.h"
#include "update/self_update.h"
#include "update/update_check.h"

namespace zpx::app {
namespace {

ModuleResult<std::optional<json>> check() {
  return guarded([] {
    std::optional<json> manifest = update::update_available();
    if (manifest) manifest = update::platform_manifest(*manifest);
    return manifest;
  });
}

ModuleResult<std::string> version_report() {
  return guarded([] { return update::version_report(); });
}

ModuleResult<std::optional<update::UpdateError>> install(const json& manifest,
                                                         const update::DownloadProgress& progress) {
  return guarded([&]() -> std::optional<update::UpdateError> {
    try {
      update::do_update(manifest, progress);
    } catch (const update::UpdateError& e) {
      return e;
    }
    return std::nullopt;
  });
}

const UpdateModuleApi API = {UPDATE_MODULE_API_VERSION, check, version_report, install};

}  // namespace
}  // namespace zpx::app

extern "C" ZPX_MODULE_EXPORT const zpx::app::UpdateModuleApi* zpx_update_module_api() {
  return &zpx::app::API;
}
