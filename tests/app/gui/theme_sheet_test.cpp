// The style sheet written from the style tables, read as text.
#include "app/gui/theme_sheet.h"

#include <string>

#include <gtest/gtest.h>

#include "app/gui/palette.h"

namespace zpx::gui {
namespace {

std::string sheet() { return theme_style_sheet(QStringLiteral("\"A\", \"B\"")).toStdString(); }

std::string name_of(const auto& info) { return info.param.name; }

struct RuleRow {
  std::string name;
  std::string rule;
};

void PrintTo(const RuleRow& row, std::ostream* out) { *out << row.name; }

class StyleSheetRuleTest : public ::testing::TestWithParam<RuleRow> {};

TEST_P(StyleSheetRuleTest, IsALineOfTheSheet) {
  const std::string text = "\n" + sheet();
  EXPECT_NE(text.find("\n" + GetParam().rule + "\n"), std::string::npos) << text;
}

const std::string c(Colour colour) { return std::string(colour); }

INSTANTIATE_TEST_SUITE_P(
    Rules, StyleSheetRuleTest,
    ::testing::Values(
        RuleRow{"an_entry_is_a_framed_field_in_the_toolkits_font",
                "QLineEdit { background-color: " + c(RC.elevated) + "; color: " + c(RC.ink) +
                    "; border-color: " + c(RC.hairline) +
                    "; border-width: 1px; border-style: solid; padding: 6px; }"},
        RuleRow{"a_focused_entry_takes_the_lighter_hairline",
                "QLineEdit:focus { border-color: " + c(RC.hairline2) + "; }"},
        RuleRow{"a_title_label_by_name_in_the_given_families",
                "QLabel[themeStyle=\"Title.TLabel\"] { background-color: " + c(RC.surface) +
                    "; color: " + c(RC.ink) +
                    "; font-family: \"A\", \"B\"; font-size: 13pt; font-weight: bold;}"},
        RuleRow{
            "a_ticked_card_check_box_has_an_ink_label",
            "QCheckBox[themeStyle=\"Card.TCheckbutton\"]:checked { color: " + c(RC.ink) + "; }"},
        RuleRow{"the_open_list_is_elevated_and_framed_in_the_roots_border",
                "QComboBox QAbstractItemView { background-color: " + c(RC.elevated) +
                    "; color: " + c(RC.ink) + "; selection-background-color: " + c(RC.accent) +
                    "; selection-color: " + c(RC.onwhite) + "; border: 1px solid " +
                    c(RC.hairline) + "; }"}),
    [](const auto& info) { return name_of(info); });

TEST(StyleSheetTest, AKindWithoutASelectorStylesOnlyWidgetsGivenItByName) {
  // A plain QLabel stays the toolkit's: no rule selects every label.
  const std::string text = sheet();
  EXPECT_EQ(text.find("\nQLabel {"), std::string::npos);
  EXPECT_NE(text.find("QLabel[themeStyle=\"TLabel\"] {"), std::string::npos);
}

TEST(StyleSheetTest, FieldsKeepTheToolkitsFont) {
  for (const std::string& line : {std::string("QLineEdit {"), std::string("QComboBox {")}) {
    const std::string text = sheet();
    const auto at = text.find(line);
    ASSERT_NE(at, std::string::npos) << line;
    EXPECT_EQ(text.substr(at, text.find('\n', at) - at).find("font-family"), std::string::npos)
        << line;
  }
}

TEST(ScrollBarStyleSheetTest, HasAThinHandleOnTheFieldAndNoArrows) {
  const std::string text = scroll_bar_style_sheet().toStdString();
  EXPECT_NE(text.find("QScrollBar:vertical { background: " + c(RC.elevated) + "; width: 10px;"),
            std::string::npos);
  EXPECT_NE(text.find("QScrollBar::handle:vertical { background: " + c(RC.hairline2)),
            std::string::npos);
  EXPECT_NE(text.find("QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0;"),
            std::string::npos);
}

}  // namespace
}  // namespace zpx::gui
