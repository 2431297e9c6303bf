// Where the data files, the YAML module and the assets lie, settled once at start.
#pragma once

#include <filesystem>

namespace zpx::compiler {

enum class Layout { packaged, source_tree };

struct ResourceBase {
  std::filesystem::path dir;
  Layout layout;
};

// The packaged application keeps scripts/ beside its executable; otherwise the executable
// lives in app/ and the base is the folder above it, absolute with links resolved.
ResourceBase locate_resource_base(const std::filesystem::path& executable);

// The running program's own file, links resolved. Fails with zpx::Error.
std::filesystem::path executable_path();

// Settles the base for the rest of the process; later calls change nothing.
void settle_resource_base(const ResourceBase& base);

// The settled base. Fails with zpx::Error before settle_resource_base.
const ResourceBase& resource_base();

}  // namespace zpx::compiler
