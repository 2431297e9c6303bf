// The few functions through which the executable uses its Qt module (AI tools, network,
// window). Both sides are built together, so C++ types cross the boundary unchanged; no
// exception does: each function returns its result or the failure that stopped it.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/module_result.h"
#include "base/error.h"
#include "base/failure.h"
#include "base/json.h"
#include "base/resource_base.h"
#include "compiler/compile_env.h"
#include "compiler/overlay.h"
#include "compiler/types.h"

namespace zpx::app {

inline constexpr int QT_MODULE_API_VERSION = 6;

// The window cannot start because there is no display to show it on (so no dialog either).
// Thrown and caught inside the module; its kind reaches the executable as text.
class DisplayUnavailable : public Error {
 public:
  using Error::Error;
};

// What the executable gives the window's start.
struct GuiStartHooks {
  // Called when the window system cannot be reached at all, where Qt would end the process;
  // writes the report and ends the process, so it never returns.
  void (*display_unreachable)(const std::string& message);
  // The default language ("ko" or "en"), for the UI language and the first output language.
  std::string (*default_lang)();
  // Where the window's assets lie.
  const ResourceBase& resources;
  // What the window compiles from and writes with.
  const compiler::DataSource& data;
};

// How the window's run ended: closed by the user, or not started, with the failure (and its
// call chain) that stopped it.
struct GuiEnd {
  enum class Kind { closed, no_display, failed };
  Kind kind = Kind::closed;
  Failure failure;
};

struct QtModuleApi {
  int version;
  // The inferred profile object for a description, or nothing; Korean prompt. With
  // `show_waiting`, a line on standard error tells which tool is being waited for. Without an
  // object, `why` gets a line in English for each tool that gave no usable answer.
  ModuleResult<std::optional<json>> (*infer_profile)(const std::string& description,
                                                     bool show_waiting,
                                                     std::vector<std::string>& why);
  ModuleResult<compiler::Profile> (*profile_from)(const json& inferred);
  // The coverage list of the focus areas against the roles, named from `overlay`; Korean
  // prompt. Fails on the malformed answers the merge cannot take.
  ModuleResult<json> (*coverage_check)(const json& emphasis,
                                       const std::vector<compiler::RoleEntry>& roles,
                                       const compiler::EnglishOverlay& overlay, bool show_waiting);
  // One line of JSON as the headless run prints an inferred profile.
  ModuleResult<std::string> (*compact_json)(const json& value);
  // Opens the main window and returns when it has been closed, or what stopped its start:
  // no display, or anything else while it is built.
  GuiEnd (*run_gui)(const GuiStartHooks& hooks);
  // The crash dialog: an error box with `title` and `message` over a fresh hidden window,
  // waiting for the user, its buttons translated from the assets under `resources`.
  void (*show_crash_dialog)(const ResourceBase& resources, const std::string& title,
                            const std::string& message);
};

}  // namespace zpx::app

// The module's one export.
extern "C" ZPX_MODULE_EXPORT const zpx::app::QtModuleApi* zpx_qt_module_api();
