// JSON string literals for the YAML module's output.
#pragma once

#include <string>
#include <string_view>

namespace zpx::tolbrin {

// Appends `text` to `out` as a JSON string literal; UTF-8 passes through unchanged, control
// characters become escapes.
void append_json_string(std::string& out, std::string_view text);

}  // namespace zpx::tolbrin
