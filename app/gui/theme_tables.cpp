/*
 * Answers questions about the window's look by walking a style name from the specific to the
 * general over constant tables. A lookup turns the name into its lineage and searches the rows in
 * that order, so the nearest style that sets a value wins. Plain settings are merged field by
 * field into one result, while a state colour is matched on exact strings and returned at the
 * first hit. The tables are function-local statics handed out by reference, so pointers into them
 * stay valid while the program runs.
 */
#include "app/gui/theme_tables.h"

namespace zpx::gui {
namespace {

// The style itself, its kind's style, then ".".
std::array<std::string_view, 3> lineage(std::string_view style) {
  // "Title.TLabel" gives {"Title.TLabel", "TLabel", "."}. "TEntry" has no dot and is its own kind,
  // so the middle entry is left empty and callers skip it. The root "." is tested apart, or its
  // kind would come out as an empty string. The views point into the caller's text, which must
  // outlive them.
  const auto dot = style.rfind('.');
  const std::string_view kind =
      (dot == std::string_view::npos || style == ".") ? style : style.substr(dot + 1);
  return {style, kind == style ? std::string_view{} : kind, "."};
}

template <typename T>
void inherit(std::optional<T>& into, const std::optional<T>& from) {
  // The first value to arrive stays, so callers must go from the nearest style to the root.
  if (!into && from) into = from;
}

}  // namespace

const std::array<StyleRow, 7>& style_rows() {
  static const std::array<StyleRow, 7> rows{{
      {".",
       {.background = RC.surface,
        .foreground = RC.ink,
        .font = StyleFont{10},
        .bordercolor = RC.hairline,
        .focuscolor = RC.accent}},
      {"Title.TLabel",
       {.background = RC.surface, .foreground = RC.ink, .font = StyleFont{13, true}}},
      {"CardSub.TLabel", {.background = RC.surface, .foreground = RC.mute, .font = StyleFont{9}}},
      {"Field.TLabel", {.background = RC.surface, .foreground = RC.body, .font = StyleFont{9}}},
      {"TEntry",
       {.foreground = RC.ink,
        .fieldbackground = RC.elevated,
        .bordercolor = RC.hairline,
        .insertcolor = RC.ink,
        .padding = 6}},
      {"TCombobox",
       {.background = RC.elevated,
        .foreground = RC.ink,
        .fieldbackground = RC.elevated,
        .bordercolor = RC.hairline,
        .arrowcolor = RC.body,
        .padding = 6}},
      {"Card.TCheckbutton",
       {.background = RC.surface, .foreground = RC.body, .focuscolor = RC.surface}},
  }};
  return rows;
}

const std::array<StateMapRow, 12>& state_rows() {
  // States are compared as whole strings: "!selected" is a key of its own, not a negation worked
  // out from "selected".
  static const std::array<StateMapRow, 12> rows{{
      {"TEntry", "bordercolor", "focus", RC.hairline2},
      {"TCombobox", "fieldbackground", "readonly", RC.elevated},
      {"TCombobox", "background", "readonly", RC.elevated},
      {"TCombobox", "foreground", "readonly", RC.ink},
      {"TCombobox", "selectbackground", "readonly", RC.elevated},
      {"TCombobox", "selectforeground", "readonly", RC.ink},
      {"TCombobox", "bordercolor", "focus", RC.hairline2},
      {"Card.TCheckbutton", "background", "active", RC.surface},
      {"Card.TCheckbutton", "indicatorbackground", "selected", RC.accent},
      {"Card.TCheckbutton", "indicatorbackground", "!selected", RC.elevated},
      {"Card.TCheckbutton", "indicatorforeground", "selected", RC.onwhite},
      {"Card.TCheckbutton", "foreground", "selected", RC.ink},
  }};
  return rows;
}

const std::array<ListOption, 4>& list_options() {
  static const std::array<ListOption, 4> rows{{
      {"background", "background-color", RC.elevated},
      {"foreground", "color", RC.ink},
      {"selectBackground", "selection-background-color", RC.accent},
      {"selectForeground", "selection-color", RC.onwhite},
  }};
  return rows;
}

const std::array<StyleKind, 4>& style_kinds() {
  // Each kind has four property slots; unused ones are {}, an empty name with a null property, so
  // a reader must check before using a slot.
  static const std::array<StyleKind, 4> rows{{
      {"TLabel",
       nullptr,
       true,
       {{{"background", "background-color"}, {"foreground", "color"}, {}, {}}}},
      {"TCheckbutton",
       "QCheckBox",
       true,
       {{{"background", "background-color"}, {"foreground", "color"}, {}, {}}}},
      {"TEntry",
       "QLineEdit",
       false,
       {{{"fieldbackground", "background-color"},
         {"foreground", "color"},
         {"bordercolor", "border-color"},
         {}}}},
      {"TCombobox",
       "QComboBox",
       false,
       {{{"foreground", "color"},
         {"selectbackground", "selection-background-color"},
         {"selectforeground", "selection-color"},
         {}}}},
  }};
  return rows;
}

const StyleKind* kind_of(std::string_view style) {
  // An empty middle entry means that the name is already a kind, so it is looked up as it stands.
  const std::string_view k = lineage(style)[1].empty() ? style : lineage(style)[1];
  for (const StyleKind& kind : style_kinds()) {
    if (kind.name == k) return &kind;
  }
  return nullptr;
}

StyleSettings resolve_style(std::string_view style) {
  StyleSettings out;
  // For "CardSub.TLabel" the own row gives background, foreground and the 9 pt font; "TLabel" has
  // no row; "." then adds only bordercolor and focuscolor, as the rest is already set.
  for (std::string_view name : lineage(style)) {
    if (name.empty()) continue;
    for (const StyleRow& row : style_rows()) {
      if (row.name != name) continue;
      const StyleSettings& s = row.set;
      inherit(out.background, s.background);
      inherit(out.foreground, s.foreground);
      inherit(out.font, s.font);
      inherit(out.fieldbackground, s.fieldbackground);
      inherit(out.bordercolor, s.bordercolor);
      inherit(out.focuscolor, s.focuscolor);
      inherit(out.insertcolor, s.insertcolor);
      inherit(out.arrowcolor, s.arrowcolor);
      inherit(out.padding, s.padding);
    }
  }
  return out;
}

std::optional<Colour> state_value(std::string_view style, std::string_view setting,
                                  std::string_view state) {
  for (std::string_view name : lineage(style)) {
    if (name.empty()) continue;
    // The check-box rows are keyed "Card.TCheckbutton", so asking for plain "TCheckbutton" finds
    // none of them.
    for (const StateMapRow& row : state_rows()) {
      if (row.style == name && row.setting == setting && row.state == state) return row.value;
    }
  }
  return std::nullopt;
}

}  // namespace zpx::gui
