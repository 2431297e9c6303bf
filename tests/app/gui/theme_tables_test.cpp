// The style tables: what each style resolves to and what its state maps give.
#include "app/gui/theme_tables.h"

#include <string>

#include <gtest/gtest.h>

namespace zpx::gui {
namespace {

// ---- Resolution of styles: variant, then its kind, then the root style ".".

struct ResolveRow {
  const char* name;
  const char* style;
  Colour background;
  Colour foreground;
  double font_pt;
  bool bold;
  Colour focuscolor;
};

void PrintTo(const ResolveRow& row, std::ostream* out) { *out << row.name; }

class ResolveStyleTest : public ::testing::TestWithParam<ResolveRow> {};

TEST_P(ResolveStyleTest, TakesWhatTheStyleLeavesUnsetFromItsKindThenTheRoot) {
  const ResolveRow& row = GetParam();
  const StyleSettings s = resolve_style(row.style);
  EXPECT_EQ(s.background, row.background);
  EXPECT_EQ(s.foreground, row.foreground);
  ASSERT_TRUE(s.font.has_value());
  EXPECT_EQ(s.font->pt, row.font_pt);
  EXPECT_EQ(s.font->bold, row.bold);
  EXPECT_EQ(s.bordercolor, RC.hairline);
  EXPECT_EQ(s.focuscolor, row.focuscolor);
}

INSTANTIATE_TEST_SUITE_P(
    Styles, ResolveStyleTest,
    ::testing::Values(
        ResolveRow{"root", ".", RC.surface, RC.ink, 10, false, RC.accent},
        ResolveRow{"label_kind", "TLabel", RC.surface, RC.ink, 10, false, RC.accent},
        ResolveRow{"title", "Title.TLabel", RC.surface, RC.ink, 13, true, RC.accent},
        ResolveRow{"card_sub", "CardSub.TLabel", RC.surface, RC.mute, 9, false, RC.accent},
        ResolveRow{"field_label", "Field.TLabel", RC.surface, RC.body, 9, false, RC.accent},
        ResolveRow{"card_check_box", "Card.TCheckbutton", RC.surface, RC.body, 10, false,
                   RC.surface},
        ResolveRow{"unknown_variant_falls_back", "Other.TLabel", RC.surface, RC.ink, 10, false,
                   RC.accent}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResolveStyleTest, FieldsAreFlatElevatedAndFramedInHairline) {
  for (const char* style : {"TEntry", "TCombobox"}) {
    SCOPED_TRACE(style);
    const StyleSettings s = resolve_style(style);
    EXPECT_EQ(s.fieldbackground, RC.elevated);
    EXPECT_EQ(s.foreground, RC.ink);
    EXPECT_EQ(s.bordercolor, RC.hairline);
    EXPECT_EQ(s.padding, 6);
  }
  EXPECT_EQ(resolve_style("TEntry").insertcolor, RC.ink);
  EXPECT_EQ(resolve_style("TCombobox").arrowcolor, RC.body);
  EXPECT_EQ(resolve_style("TCombobox").background, RC.elevated);
}

struct MapRow {
  const char* name;
  const char* style;
  const char* setting;
  const char* state;
  std::optional<Colour> value;
};

void PrintTo(const MapRow& row, std::ostream* out) { *out << row.name; }

class StateMapTest : public ::testing::TestWithParam<MapRow> {};

TEST_P(StateMapTest, GivesTheValueForTheState) {
  const MapRow& row = GetParam();
  EXPECT_EQ(state_value(row.style, row.setting, row.state), row.value);
}

INSTANTIATE_TEST_SUITE_P(
    Maps, StateMapTest,
    ::testing::Values(
        MapRow{"entry_border_with_focus", "TEntry", "bordercolor", "focus", RC.hairline2},
        MapRow{"entry_border_read_only_unmapped", "TEntry", "bordercolor", "readonly", {}},
        MapRow{"combo_field_read_only", "TCombobox", "fieldbackground", "readonly", RC.elevated},
        MapRow{"combo_arrow_part_read_only", "TCombobox", "background", "readonly", RC.elevated},
        MapRow{"combo_text_read_only", "TCombobox", "foreground", "readonly", RC.ink},
        MapRow{"combo_no_selection_highlight", "TCombobox", "selectbackground", "readonly",
               RC.elevated},
        MapRow{"combo_selected_text", "TCombobox", "selectforeground", "readonly", RC.ink},
        MapRow{"combo_border_with_focus", "TCombobox", "bordercolor", "focus", RC.hairline2},
        MapRow{"check_background_under_pointer", "Card.TCheckbutton", "background", "active",
               RC.surface},
        MapRow{"check_box_ticked", "Card.TCheckbutton", "indicatorbackground", "selected",
               RC.accent},
        MapRow{"check_box_unticked", "Card.TCheckbutton", "indicatorbackground", "!selected",
               RC.elevated},
        MapRow{"check_mark", "Card.TCheckbutton", "indicatorforeground", "selected", RC.onwhite},
        MapRow{"check_label_ticked", "Card.TCheckbutton", "foreground", "selected", RC.ink},
        MapRow{
            "plain_check_box_has_no_map", "TCheckbutton", "indicatorbackground", "selected", {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zpx::gui
