#include "text_position.h"

#include <algorithm>

namespace zpx::tolbrin {

namespace {

// libyaml reads YAML 1.1 line breaks, so its line numbers count these too.
constexpr std::string_view kLineBreaks[] = {"\r\n",     "\n",           "\r",
                                            "\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9"};

std::size_t utf8_width(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

TextPosition position_of_offset(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  TextPosition position{1, 1};
  std::size_t at = 0;
  while (at < offset) {
    auto is_break = [&](std::string_view line_break) {
      return text.substr(at).starts_with(line_break);
    };
    if (const auto* line_break =
            std::find_if(std::begin(kLineBreaks), std::end(kLineBreaks), is_break);
        line_break != std::end(kLineBreaks)) {
      at += line_break->size();
      ++position.line;
      position.column = 1;
      continue;
    }
    std::size_t width = utf8_width(static_cast<unsigned char>(text[at]));
    // A character that runs past the offset is the broken one the offset points into.
    if (at + width > offset) break;
    at += width;
    ++position.column;
  }
  return position;
}

}  // namespace zpx::tolbrin
