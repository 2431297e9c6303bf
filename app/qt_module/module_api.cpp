// The Qt module's side of the boundary: the functions the executable calls, gathered once, each
// turning what would be thrown into a result.
#include <cstdio>
#include <exception>
#include <map>

#include "ai/ai.h"
#include "ai/tool_reason.h"
#include "app/gui/run_gui.h"
#include "app/qt_module_api.h"

namespace zpx::app {
namespace {

// The settings of a headless tool run: the standard time limit and, on a terminal, the line
// that says which tool is being waited for.
template <typename Run>
auto with_wait_line(bool show_waiting, Run run) {
  ai::RunSettings settings;
  if (!show_waiting) return run(settings);
  ai::WaitLine line(stderr);
  settings.observer = &line;
  return run(settings);
}

// The waiting line, if any, and what each failing tool said.
class FailureNotes final : public ai::WaitObserver {
 public:
  explicit FailureNotes(ai::WaitObserver* inner) : inner_(inner) {}
  void begin(std::string_view tool) override {
    if (inner_ != nullptr) inner_->begin(tool);
  }
  void tick(std::string_view tool, std::chrono::milliseconds elapsed) override {
    if (inner_ != nullptr) inner_->tick(tool, elapsed);
  }
  void end(std::string_view tool) override {
    if (inner_ != nullptr) inner_->end(tool);
  }
  void output(std::string_view tool, std::string_view line) override {
    if (inner_ != nullptr) inner_->output(tool, line);
    latest_[std::string(tool)] = line;
  }
  void failed(std::string_view tool, const ai::ToolFailure& failure) override {
    ai::ToolFailure told = failure;
    // A tool ended at the time limit left no answer text: what it wrote last says why.
    if (told.line.empty()) told.line = latest_[std::string(tool)];
    notes.push_back(ai::failure_message(tool, told, "en"));
  }
  std::vector<std::string> notes;  // the tools run one after the other here

 private:
  ai::WaitObserver* inner_;
  std::map<std::string, std::string> latest_;
};

ModuleResult<std::optional<json>> infer_profile(const std::string& description, bool show_waiting,
                                                std::vector<std::string>& why) {
  return guarded([&] {
    return with_wait_line(show_waiting, [&](const ai::RunSettings& shown) {
      FailureNotes notes(shown.observer);
      ai::RunSettings settings = shown;
      settings.observer = &notes;
      std::optional<json> inferred = ai::infer_profile(description, "ko", settings);
      if (!inferred) why = notes.notes;
      return inferred;
    });
  });
}

ModuleResult<compiler::Profile> profile_from(const json& inferred) {
  return guarded([&] { return ai::profile_from(inferred); });
}

ModuleResult<json> coverage_check(const json& emphasis,
                                  const std::vector<compiler::RoleEntry>& roles,
                                  const compiler::EnglishOverlay& overlay, bool show_waiting) {
  return guarded([&] {
    return with_wait_line(show_waiting, [&](const ai::RunSettings& settings) {
      return ai::coverage_check(emphasis, roles, "ko", overlay, settings);
    });
  });
}

ModuleResult<std::string> compact_json(const json& value) {
  return guarded([&] { return ai::compact_json(value); });
}

GuiEnd run_gui(const GuiStartHooks& hooks) {
  try {
    gui::run_gui(hooks);
    return {};
  } catch (const DisplayUnavailable&) {
    return {GuiEnd::Kind::no_display, failure_of(std::current_exception(), CallChainText::written)};
  } catch (...) {
    return {GuiEnd::Kind::failed, failure_of(std::current_exception(), CallChainText::written)};
  }
}

const QtModuleApi API = {
    QT_MODULE_API_VERSION, infer_profile, profile_from,           coverage_check,
    compact_json,          run_gui,       gui::show_crash_dialog,
};

}  // namespace
}  // namespace zpx::app

extern "C" ZPX_MODULE_EXPORT const zpx::app::QtModuleApi* zpx_qt_module_api() {
  return &zpx::app::API;
}
