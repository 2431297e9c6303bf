#include "app/entry.h"

#include <ostream>

#include "app/crash_guard.h"
#include "app/default_lang.h"
#include "app/headless_run.h"
#include "app/options.h"
#include "app/qt_module.h"

namespace zpx::app {

int main(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
  const ParseOutcome parsed = parse_options(argv, _default_lang());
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
  if (options.check_update) {
    try {
      out << qt_module().version_report() << "\n";
      return 0;
    } catch (const std::exception& e) {
      err << "zpx-env: " << e.what() << "\n";
      return 1;
    }
  }
  if (!options.headless) return run_window(err);
  return run_headless(options, out, err);
}

}  // namespace zpx::app
