// The two output languages: which one a language value means, and a fixed text in both.
#pragma once

#include <string_view>

namespace zpx::compiler {

// True only for exactly "en"; every other language value means Korean.
constexpr bool is_english(std::string_view lang) { return lang == "en"; }

// A fixed text in both output languages.
struct Bilingual {
  std::string_view ko;
  std::string_view en;

  constexpr std::string_view in(std::string_view lang) const { return is_english(lang) ? en : ko; }
};

}  // namespace zpx::compiler
