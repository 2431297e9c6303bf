// The tags of the result panel: colours and fonts of appended text, and reading them back.
#pragma once

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class QTextEdit;

namespace zpx::gui {

// The result panel's tags in the order they are made; where several apply, a later one wins.
inline constexpr std::array<std::string_view, 6> RESULT_TAGS = {"title", "h",  "muted",
                                                                "gap",   "ok", "eco"};

// Readies `panel` for tagged text; untagged text keeps the panel's own colour and font.
void make_result_tags(QTextEdit* panel);

// Appends `text` at the end of `panel`, carrying every tag given.
void append_tagged(QTextEdit* panel, std::string_view text,
                   std::initializer_list<std::string_view> tags);

// One stretch of the panel's text and the tags it carries.
struct TaggedText {
  std::string text;
  std::vector<std::string> tags;
};

// The panel's text as stretches of equal tags, in order; line breaks are "\n".
std::vector<TaggedText> tagged_text(const QTextEdit* panel);

}  // namespace zpx::gui
