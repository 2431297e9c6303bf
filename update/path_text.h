// Paths as UTF-8 text and back, the same on every system: path::string() is in the ANSI code
// page on Windows and fails on a name it cannot represent.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zpx::update {

inline std::string path_text(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

inline std::filesystem::path utf8_path(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace zpx::update
