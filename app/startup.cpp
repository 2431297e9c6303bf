#include "app/startup.h"

#include <ostream>

#include "compiler/overlay.h"
#include "compiler/resource_base.h"
#include "compiler/yaml_module.h"

namespace zpx::app {

bool start_up(std::ostream& err) {
  using namespace zpx::compiler;
  try {
    settle_resource_base(locate_resource_base(executable_path()));
    load_yaml_module(resource_base().dir / "scripts" / yaml_module_file_name());
    return true;
  } catch (const std::exception& e) {
    err << "zpx-env: cannot load the YAML module: " << e.what() << "\n";
    return false;
  }
}

compiler::DataSource program_data() {
  return {compiler::resource_base().dir, compiler::english_overlay()};
}

}  // namespace zpx::app
