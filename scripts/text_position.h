// Line and column of a byte offset, counted the way libyaml counts its marks.
#pragma once

#include <cstddef>
#include <string_view>

namespace zpx::tolbrin {

struct TextPosition {
  std::size_t line;    // 1-based
  std::size_t column;  // 1-based, in characters
};

// Returns the position of the character that holds byte `offset` of `text`. The bytes before it
// need only be valid UTF-8 up to that character, which is what libyaml's reader has checked when
// it reports an offset.
TextPosition position_of_offset(std::string_view text, std::size_t offset);

}  // namespace zpx::tolbrin
