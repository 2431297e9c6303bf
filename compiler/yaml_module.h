// The YAML module, loaded once per process from the layout's scripts/ folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/json.h"

namespace zpx::compiler {

// The module's file name on this system ("_tolbrin" and the loadable-module suffix).
std::string yaml_module_file_name();

// Loads the module at `path` for the rest of the process; later calls change nothing. Fails
// with zpx::Error naming the file.
void load_yaml_module(const std::filesystem::path& path);

bool yaml_module_loaded();

// Parses one YAML document. Fails with zpx::Error "{shown_as}: line L, column C: ..." on
// malformed text, and when no module has been loaded.
json load_yaml(std::string_view text, const std::string& shown_as);

}  // namespace zpx::compiler
