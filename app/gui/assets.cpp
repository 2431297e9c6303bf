#include "app/gui/assets.h"

#include "base/text_file.h"
#include "compiler/resource_base.h"

namespace zpx::gui {

std::filesystem::path _asset(std::string_view name) {
  const compiler::ResourceBase& base = compiler::resource_base();
  const std::filesystem::path dir =
      base.layout == compiler::Layout::packaged ? base.dir / "assets" : base.dir / "app" / "assets";
  return dir / zpx::utf8_path(name);
}

}  // namespace zpx::gui
