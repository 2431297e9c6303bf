// The few functions through which the executable uses its Qt module (AI tools, network,
// window). Both sides are built together, so C++ types cross the boundary unchanged.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "compiler/json.h"
#include "compiler/types.h"

namespace zpx::app {

inline constexpr int QT_MODULE_API_VERSION = 1;

struct QtModuleApi {
  int version;
  // The inferred profile object for a description, or nothing; Korean prompt. With
  // `show_waiting`, a line on standard error tells which tool is being waited for.
  std::optional<json> (*infer_profile)(const std::string& description, bool show_waiting);
  compiler::Profile (*profile_from)(const json& inferred);
  // The coverage list of the focus areas against the roles; Korean prompt. Fails with
  // zpx::Error on the malformed answers the merge cannot take.
  json (*coverage_check)(const json& emphasis, const std::vector<compiler::RoleEntry>& roles,
                         bool show_waiting);
  // One line of JSON as the headless run prints an inferred profile.
  std::string (*compact_json)(const json& value);
  // The version report line of --check-update, without its line break.
  std::string (*version_report)();
};

}  // namespace zpx::app

#if defined(_WIN32)
#define ZPX_QT_MODULE_EXPORT __declspec(dllexport)
#else
#define ZPX_QT_MODULE_EXPORT __attribute__((visibility("default")))
#endif

// The module's one export.
extern "C" ZPX_QT_MODULE_EXPORT const zpx::app::QtModuleApi* zpx_qt_module_api();
