// The window's styles as data: each style's settings, the state maps, the options of a
// drop-down's list, and how a kind's settings become style-sheet properties. Pure tables and
// lookups, with no widget and no application object.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "app/gui/palette.h"

namespace zpx::gui {

struct StyleFont {
  double pt;
  bool bold = false;
};

// The settings a style can hold; unset ones come from the kind's style, then from ".".
struct StyleSettings {
  std::optional<Colour> background = std::nullopt;
  std::optional<Colour> foreground = std::nullopt;
  std::optional<StyleFont> font = std::nullopt;
  std::optional<Colour> fieldbackground = std::nullopt;
  std::optional<Colour> bordercolor = std::nullopt;
  std::optional<Colour> focuscolor = std::nullopt;
  std::optional<Colour> insertcolor = std::nullopt;
  std::optional<Colour> arrowcolor = std::nullopt;
  std::optional<int> padding = std::nullopt;
};

struct StyleRow {
  std::string_view name;
  StyleSettings set;
};

// Every style by name, "." (the root) first.
const std::array<StyleRow, 7>& style_rows();

struct StateMapRow {
  std::string_view style;
  std::string_view setting;
  std::string_view state;
  Colour value;
};

const std::array<StateMapRow, 12>& state_rows();

// Options of the list that a drop-down opens ("*TCombobox*Listbox.{opt}").
struct ListOption {
  std::string_view opt;
  const char* property;
  Colour value;
};

const std::array<ListOption, 4>& list_options();

// How a kind's settings become style-sheet properties; what has none is drawn by the style.
struct StyleKind {
  std::string_view name;
  const char* selector;  // nullptr: only widgets given a style by name
  bool font_from_style;
  std::array<std::pair<std::string_view, const char*>, 4> properties;
};

const std::array<StyleKind, 4>& style_kinds();

// The kind of `style` ("TLabel" for "Title.TLabel" and for "TLabel"), or nullptr.
const StyleKind* kind_of(std::string_view style);

// The settings of `style` ("Title.TLabel", "TEntry", ".") after inheritance.
StyleSettings resolve_style(std::string_view style);

// The value of `setting` of `style` in `state` ("focus", "readonly", "active", "selected",
// "!selected") from the state maps of the style, its kind and ".", or nothing.
std::optional<Colour> state_value(std::string_view style, std::string_view setting,
                                  std::string_view state);

}  // namespace zpx::gui
