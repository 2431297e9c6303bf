#include "base/text_file.h"

#include <system_error>

namespace zpx {

std::string_view platform_line_end() { return "\r\n"; }

PathFacts path_facts(const std::filesystem::path& path) {
  std::error_code ec;
  PathFacts facts{std::filesystem::status(path, ec), std::nullopt};
  if (std::filesystem::is_regular_file(facts.status)) {
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (!ec) facts.size = size;
  }
  return facts;
}

}  // namespace zpx
