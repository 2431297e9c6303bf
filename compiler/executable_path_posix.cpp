#include <system_error>

#include "base/error.h"
#include "compiler/resource_base.h"

namespace zpx::compiler {

std::filesystem::path executable_path() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) throw Error("cannot tell where the program lies: " + ec.message());
  return self;
}

}  // namespace zpx::compiler
