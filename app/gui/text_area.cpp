#include "app/gui/text_area.h"

#include <QFontMetrics>
#include <QScrollBar>
#include <QSyntaxHighlighter>

#include "app/gui/caret.h"
#include "app/gui/colour.h"
#include "app/gui/font.h"
#include "app/gui/palette.h"

namespace zpx::gui {
namespace {

constexpr int PAD_X = 13;
constexpr int PAD_Y = 11;
constexpr int RING = 1;
constexpr char16_t EMOJI_PRESENTATION = 0xFE0F;

// Gives a character followed by U+FE0F, and the U+FE0F, to the colour emoji font, without
// changing the document.
class EmojiOverlay : public QSyntaxHighlighter {
 public:
  explicit EmojiOverlay(QTextDocument* doc) : QSyntaxHighlighter(doc) {}

 protected:
  void highlightBlock(const QString& text) override {
    if (emoji_family().isEmpty()) return;
    QTextCharFormat f;
    f.setFontFamilies(QStringList{emoji_family()} + font_families());
    for (qsizetype i = 1; i < text.size(); ++i) {
      if (text[i] != QChar(EMOJI_PRESENTATION)) continue;
      const qsizetype base = (i >= 2 && text[i - 1].isLowSurrogate()) ? i - 2 : i - 1;
      setFormat(static_cast<int>(base), static_cast<int>(i + 1 - base), f);
    }
  }
};

QString css(Colour c) { return QString::fromUtf8(c.data(), static_cast<qsizetype>(c.size())); }

}  // namespace

TextArea::TextArea(QWidget* parent) : QTextEdit(parent) {
  new EmojiOverlay(document());
  setCursorWidth(0);
  auto* caret = new InkCaret(
      this, viewport(), [this] { return isReadOnly() ? QRect() : cursorRect(); }, qcolor(RC.ink));
  connect(this, &QTextEdit::cursorPositionChanged, caret, &InkCaret::restart);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, caret, &InkCaret::refresh);
}

void TextArea::set_height_lines(int lines) {
  lines_ = lines;
  updateGeometry();
}

int TextArea::height_for_lines(int lines) const {
  const QFontMetrics fm(font(), this);
  return lines * fm.lineSpacing() + 2 * (PAD_Y + RING);
}

QSize TextArea::sizeHint() const {
  const QSize base = QTextEdit::sizeHint();
  if (lines_ <= 0) return base;
  return QSize(base.width(), height_for_lines(lines_));
}

QSize TextArea::minimumSizeHint() const {
  const QSize base = QTextEdit::minimumSizeHint();
  if (lines_ <= 0) return base;
  return QSize(base.width(), height_for_lines(1));
}

TextArea* _mktext(QWidget* parent, int height_lines) {
  auto* t = new TextArea(parent);
  t->setLineWrapMode(QTextEdit::WidgetWidth);
  t->setWordWrapMode(QTextOption::WordWrap);
  t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  t->setAcceptRichText(false);
  t->document()->setDocumentMargin(0);
  t->setFont(ui_font(10));
  t->setStyleSheet(
      QStringLiteral("QTextEdit { background-color: %1; color: %2; selection-background-color: %3; "
                     "selection-color: %4; border: %5px solid %6; padding: %7px %8px; }\n"
                     "QTextEdit:focus { border-color: %9; }")
          .arg(css(RC.elevated), css(RC.body), css(RC.accent), css(RC.onwhite))
          .arg(RING)
          .arg(css(RC.hairline))
          .arg(PAD_Y)
          .arg(PAD_X)
          .arg(css(RC.hairline2)));
  if (height_lines > 0) t->set_height_lines(height_lines);
  return t;
}

}  // namespace zpx::gui
