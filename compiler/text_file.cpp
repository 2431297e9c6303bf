#include "compiler/text_file.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "compiler/error.h"
#include "compiler/text.h"

namespace zpx {

std::string read_text_file(const std::filesystem::path& path, const std::string& shown_as) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) throw Error(shown_as + ": is a folder, not a file");
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (!std::filesystem::exists(path, ec)) throw Error(shown_as + ": file not found");
    throw Error(shown_as + ": cannot be opened for reading");
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) throw Error(shown_as + ": read failed");
  const std::string raw = std::move(bytes).str();
  if (auto bad = first_invalid_utf8(raw)) {
    const TextPosition at = position_of(raw, *bad);
    throw Error(shown_as + ": not valid UTF-8 text (line " + std::to_string(at.line) + ", column " +
                std::to_string(at.column) + ")");
  }
  return normalize_line_ends(raw);
}

std::filesystem::path utf8_path(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string to_platform_line_ends(std::string_view text) {
  const std::string_view end = platform_line_end();
  if (end == "\n") return std::string(text);
  return replace_all(text, "\n", end);
}

}  // namespace zpx
