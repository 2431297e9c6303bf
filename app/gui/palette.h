// The window's fixed palette and font family.
#pragma once

#include <string_view>

namespace zpx::gui {

// A colour as "#" and six hexadecimal digits.
using Colour = std::string_view;

struct Palette {
  Colour canvas;
  Colour surface;
  Colour elevated;
  Colour card;
  Colour hairline;
  Colour hairline2;
  Colour ink;
  Colour body;
  Colour mute;
  Colour ash;
  Colour onwhite;
  Colour accent;
  Colour accent2;
  Colour accent_soft;
  Colour ok;
  Colour eco;
  Colour gap;
};

extern const Palette RC;

// The fill of a primary PillButton under the pointer; deliberately not one of RC.
extern const Colour PRIMARY_HOVER;

// The one font family the window sets; ui_font() supplies the fallback where it is missing.
extern const std::string_view FONT;

}  // namespace zpx::gui
