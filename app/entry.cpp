#include "app/entry.h"

#include <ostream>

#include "app/console.h"
#include "app/crash_guard.h"
#include "app/default_lang.h"
#include "app/headless_run.h"
#include "app/options.h"
#include "app/qt_module.h"
#include "app/update_module.h"
#include "update/version.h"

namespace zpx::app {

int main(const std::vector<std::string>& argv, const StartContext& context, std::ostream& out,
         std::ostream& err) {
  if (argv.size() == 1 && argv.front() == UPDATE_MANIFEST_ARGUMENT) {
    try {
      if (const std::optional<json> manifest = value_of(update_module().check())) {
        out << manifest->dump() << "\n";
      }
      return 0;
    } catch (const std::exception& e) {
      err << "zpx-env: " << e.what() << "\n";
      return 1;
    }
  }
  // The system's locale is asked only where --lang is not given: the query reads locale files.
  ParseOutcome parsed = parse_options(argv, "");
  if (parsed.kind == ParseOutcome::Kind::run && parsed.options.lang.empty()) {
    parsed.options.lang = _default_lang();
  }
  switch (parsed.kind) {
    case ParseOutcome::Kind::help:
      out << parsed.text;
      return 0;
    case ParseOutcome::Kind::usage_error:
      err << parsed.text;
      return 2;
    case ParseOutcome::Kind::run:
      break;
  }
  const Options& options = parsed.options;
  const auto said = [&err](const std::string& line) {
    err << line << "\n";
    return 1;
  };
  if (options.version) {
    out << PROGRAM_NAME << " " << update::VERSION << "\n";
    return 0;
  }
  if (options.check_update) {
    if (auto missing = missing_qt_module("--check-update")) return said(*missing);
    try {
      out << value_of(update_module().version_report()) << "\n";
      return 0;
    } catch (const std::exception& e) {
      err << "zpx-env: " << e.what() << "\n";
      return 1;
    }
  }
  if (!options.headless) {
    if (auto missing = missing_qt_module("the window")) return said(*missing);
    leave_own_console();
    return run_window(context, err);
  }
  if (options.describe && !options.describe->empty()) {
    if (auto missing = missing_qt_module("--describe")) return said(*missing);
  }
  return run_headless(options, context.data(), out, err);
}

}  // namespace zpx::app
