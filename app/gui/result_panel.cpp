#include "app/gui/result_panel.h"

#include <optional>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "app/gui/colour.h"
#include "app/gui/font.h"
#include "app/gui/palette.h"
#include "app/gui/qt_text.h"

namespace zpx::gui {
namespace {

constexpr int TAGS_PROPERTY = QTextFormat::UserProperty + 1;

struct TagLook {
  std::string_view tag;
  Colour colour;
  std::optional<double> pt;
  bool bold;
};

const std::array<TagLook, 6>& tag_looks() {
  static const std::array<TagLook, 6> looks{{
      {"title", RC.ink, 11, true},
      {"h", RC.ink, 10, true},
      {"muted", RC.mute, std::nullopt, false},
      {"gap", RC.gap, std::nullopt, false},
      {"ok", RC.ok, std::nullopt, false},
      {"eco", RC.eco, std::nullopt, false},
  }};
  return looks;
}

QTextCharFormat format_for(std::initializer_list<std::string_view> tags) {
  QTextCharFormat f;
  QStringList names;
  for (std::string_view t : tags) names << q(t);
  f.setProperty(TAGS_PROPERTY, names);
  // Tags are applied in the order they were made, so the later one's settings stay.
  for (const TagLook& look : tag_looks()) {
    bool given = false;
    for (std::string_view t : tags) given = given || t == look.tag;
    if (!given) continue;
    f.setForeground(qcolor(look.colour));
    if (look.pt) {
      const QFont font = ui_font(*look.pt, look.bold);
      f.setFontFamilies(font.families());
      f.setFontPointSize(*look.pt);
      f.setFontWeight(look.bold ? QFont::Bold : QFont::Normal);
    }
  }
  return f;
}

}  // namespace

void make_result_tags(QTextEdit* panel) { panel->document()->setUndoRedoEnabled(false); }

void append_tagged(QTextEdit* panel, std::string_view text,
                   std::initializer_list<std::string_view> tags) {
  // Appending leaves the caret, and so the view, where the reader has them: the panel shows
  // its beginning after a fresh preview, not its end.
  QTextCursor caret = panel->textCursor();
  const int at = caret.position();
  QTextCursor cursor(panel->document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(q(text), format_for(tags));
  if (panel->textCursor().position() != at) {
    caret.setPosition(at);
    panel->setTextCursor(caret);
  }
}

std::vector<TaggedText> tagged_text(const QTextEdit* panel) {
  std::vector<TaggedText> out;
  const auto add = [&out](const QString& text, const QStringList& names) {
    std::vector<std::string> tags;
    for (const QString& n : names) tags.push_back(n.toStdString());
    if (!out.empty() && out.back().tags == tags) {
      out.back().text += text.toStdString();
    } else {
      out.push_back({text.toStdString(), std::move(tags)});
    }
  };
  const QTextDocument* doc = panel->document();
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      add(fragment.text(), fragment.charFormat().property(TAGS_PROPERTY).toStringList());
    }
    // A line break is the separator before the next block, whose format it carries.
    const QTextBlock next = block.next();
    if (next.isValid())
      add(QStringLiteral("\n"), next.charFormat().property(TAGS_PROPERTY).toStringList());
  }
  return out;
}

}  // namespace zpx::gui
