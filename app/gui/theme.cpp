#include "app/gui/theme.h"

#include <algorithm>
#include <array>
#include <string>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include "app/gui/caret.h"
#include "app/gui/colour.h"
#include "app/gui/font.h"
#include "app/gui/qt_text.h"

namespace zpx::gui {
namespace {

constexpr const char* STYLE_PROPERTY = "themeStyle";

struct StyleRow {
  std::string_view name;
  StyleSettings set;
};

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

struct StateMapRow {
  std::string_view style;
  std::string_view setting;
  std::string_view state;
  Colour value;
};

const std::array<StateMapRow, 12>& state_rows() {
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

// Options of the list that a drop-down opens ("*TCombobox*Listbox.{opt}").
struct ListOption {
  std::string_view opt;
  const char* property;
  Colour value;
};

const std::array<ListOption, 4>& list_options() {
  static const std::array<ListOption, 4> rows{{
      {"background", "background-color", RC.elevated},
      {"foreground", "color", RC.ink},
      {"selectBackground", "selection-background-color", RC.accent},
      {"selectForeground", "selection-color", RC.onwhite},
  }};
  return rows;
}

// The style itself, its kind's style, then ".".
std::array<std::string_view, 3> lineage(std::string_view style) {
  const auto dot = style.rfind('.');
  const std::string_view kind =
      (dot == std::string_view::npos || style == ".") ? style : style.substr(dot + 1);
  return {style, kind == style ? std::string_view{} : kind, "."};
}

template <typename T>
void inherit(std::optional<T>& into, const std::optional<T>& from) {
  if (!into && from) into = from;
}

// How a kind's settings become style-sheet properties; what has none is drawn by ThemeStyle.
struct Kind {
  std::string_view name;
  const char* selector;  // nullptr: only widgets given a style by name
  bool font_from_style;
  std::array<std::pair<std::string_view, const char*>, 4> properties;
};

const std::array<Kind, 4>& kinds() {
  static const std::array<Kind, 4> rows{{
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

const Kind* kind_of(std::string_view style) {
  const std::string_view k = lineage(style)[1].empty() ? style : lineage(style)[1];
  for (const Kind& kind : kinds()) {
    if (kind.name == k) return &kind;
  }
  return nullptr;
}

const char* property_for(const Kind& kind, std::string_view setting) {
  for (const auto& [name, property] : kind.properties) {
    if (!name.empty() && name == setting) return property;
  }
  return nullptr;
}

std::optional<Colour> setting_value(const StyleSettings& s, std::string_view setting) {
  if (setting == "background") return s.background;
  if (setting == "foreground") return s.foreground;
  if (setting == "fieldbackground") return s.fieldbackground;
  if (setting == "bordercolor") return s.bordercolor;
  return std::nullopt;
}

QString selector_of(std::string_view style, const Kind& kind) {
  const bool own = style == kind.name;
  if (own && kind.selector) return kind.selector;
  const QString cls = kind.selector ? kind.selector : "QLabel";
  return QStringLiteral("%1[%2=\"%3\"]").arg(cls, STYLE_PROPERTY, q(style));
}

QString pseudo_of(std::string_view state) {
  if (state == "focus") return ":focus";
  if (state == "active") return ":hover";
  if (state == "selected") return ":checked";
  if (state == "!selected") return ":!checked";
  if (state == "readonly") return ":!editable";
  return {};
}

QString font_css(const StyleFont& f) {
  return QStringLiteral("font-family: %1; font-size: %2pt; font-weight: %3;")
      .arg(qss_families())
      .arg(f.pt)
      .arg(f.bold ? "bold" : "normal");
}

QString rules_for(std::string_view style, const Kind& kind) {
  const StyleSettings s = resolve_style(style);
  const QString sel = selector_of(style, kind);
  QString body;
  for (const auto& [setting, property] : kind.properties) {
    if (setting.empty()) continue;
    if (const auto v = setting_value(s, setting)) {
      body += QStringLiteral("%1: %2; ").arg(property, q(*v));
    }
  }
  if (kind.name == "TEntry") {
    body += QStringLiteral("border-width: 1px; border-style: solid; padding: %1px; ")
                .arg(s.padding.value_or(0));
  }
  if (kind.name == "TCombobox") body += "combobox-popup: 0; ";
  if (kind.font_from_style && s.font) body += font_css(*s.font);
  QString out = QStringLiteral("%1 { %2}\n").arg(sel, body);
  for (const StateMapRow& row : state_rows()) {
    if (row.style != style) continue;
    const char* property = property_for(kind, row.setting);
    const QString pseudo = pseudo_of(row.state);
    if (!property || pseudo.isEmpty()) continue;
    out += QStringLiteral("%1%2 { %3: %4; }\n").arg(sel, pseudo, property, q(row.value));
  }
  return out;
}

std::string style_name(const QWidget* w) {
  const QString named = theme_style_of(w);
  if (!named.isEmpty()) return named.toStdString();
  if (qobject_cast<const QComboBox*>(w)) return "TCombobox";
  if (qobject_cast<const QCheckBox*>(w)) return "TCheckbutton";
  if (qobject_cast<const QLineEdit*>(w)) return "TEntry";
  return {};
}

bool in_drop_down_list(const QWidget* w) {
  if (!qobject_cast<const QAbstractItemView*>(w)) return false;
  for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
    if (qobject_cast<const QComboBox*>(p)) return true;
  }
  return false;
}

// Fusion with the parts that a style sheet cannot colour: the drop-down field and its arrow,
// the check-box indicator and the focus ring.
class ThemeStyle : public QProxyStyle {
 public:
  explicit ThemeStyle(QStyle* base) : QProxyStyle(base) {}

  void drawComplexControl(ComplexControl cc, const QStyleOptionComplex* opt, QPainter* p,
                          const QWidget* w) const override {
    const auto* cb = qstyleoption_cast<const QStyleOptionComboBox*>(opt);
    if (cc != CC_ComboBox || !cb) return QProxyStyle::drawComplexControl(cc, opt, p, w);
    const std::string style = w ? style_name(w) : "TCombobox";
    const StyleSettings s = resolve_style(style);
    const char* state = cb->editable ? "" : "readonly";
    const auto pick = [&](const char* setting, std::optional<Colour> normal) {
      return state_value(style, setting, state).value_or(normal.value_or(RC.elevated));
    };
    const Colour border = (cb->state & State_HasFocus)
                              ? state_value(style, "bordercolor", "focus")
                                    .value_or(s.bordercolor.value_or(RC.hairline))
                              : s.bordercolor.value_or(RC.hairline);
    p->save();
    p->fillRect(cb->rect, qcolor(pick("fieldbackground", s.fieldbackground)));
    const QRect arrow = subControlRect(cc, opt, SC_ComboBoxArrow, w);
    p->fillRect(arrow, qcolor(pick("background", s.background)));
    p->setPen(qcolor(border));
    p->setBrush(Qt::NoBrush);
    p->drawRect(cb->rect.adjusted(0, 0, -1, -1));
    const QPoint c = arrow.center();
    const QPoint tri[] = {{c.x() - 4, c.y() - 2}, {c.x() + 4, c.y() - 2}, {c.x(), c.y() + 2}};
    const QColor arrow_colour = qcolor(s.arrowcolor.value_or(RC.body));
    p->setPen(arrow_colour);
    p->setBrush(arrow_colour);
    p->drawPolygon(tri, 3);
    p->restore();
  }

  QRect subControlRect(ComplexControl cc, const QStyleOptionComplex* opt, SubControl sc,
                       const QWidget* w) const override {
    if (cc != CC_ComboBox) return QProxyStyle::subControlRect(cc, opt, sc, w);
    const int pad = resolve_style(w ? style_name(w) : "TCombobox").padding.value_or(0);
    const QRect r = opt->rect;
    switch (sc) {
      case SC_ComboBoxArrow:
        return QRect(r.right() - ARROW_WIDTH, r.top() + 1, ARROW_WIDTH, r.height() - 2);
      case SC_ComboBoxEditField:
        return r.adjusted(1 + pad, 1 + pad, -(1 + ARROW_WIDTH + pad), -(1 + pad));
      default:
        return r;
    }
  }

  QSize sizeFromContents(ContentsType ct, const QStyleOption* opt, const QSize& contents,
                         const QWidget* w) const override {
    if (ct != CT_ComboBox) return QProxyStyle::sizeFromContents(ct, opt, contents, w);
    const int pad = resolve_style(w ? style_name(w) : "TCombobox").padding.value_or(0);
    // The label is drawn one pixel in from either side of the field.
    return QSize(contents.width() + 4 + 2 * pad + ARROW_WIDTH, contents.height() + 2 + 2 * pad);
  }

  // Entries get a caret in their style's caret colour; Qt's own would invert the field.
  void polish(QWidget* w) override {
    QProxyStyle::polish(w);
    auto* entry = qobject_cast<QLineEdit*>(w);
    if (!entry || entry->findChild<InkCaret*>(QString(), Qt::FindDirectChildrenOnly)) return;
    const Colour colour = resolve_style(style_name(entry)).insertcolor.value_or(RC.ink);
    auto* caret = new InkCaret(
        entry, entry,
        [entry] {
          return entry->isReadOnly() ? QRect()
                                     : entry->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        },
        qcolor(colour));
    QObject::connect(entry, &QLineEdit::cursorPositionChanged, caret, &InkCaret::restart);
  }
  using QProxyStyle::polish;

  // The dialogs' buttons carry their words only, as the window's own buttons do.
  int styleHint(StyleHint hint, const QStyleOption* opt, const QWidget* w,
                QStyleHintReturn* ret) const override {
    if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 0;
    return QProxyStyle::styleHint(hint, opt, w, ret);
  }

  int pixelMetric(PixelMetric pm, const QStyleOption* opt, const QWidget* w) const override {
    // QLineEdit asks without naming itself, but its option does.
    const QObject* asking = w ? w : (opt ? opt->styleObject : nullptr);
    if (pm == PM_TextCursorWidth && qobject_cast<const QLineEdit*>(asking)) return 0;
    return QProxyStyle::pixelMetric(pm, opt, w);
  }

  void drawPrimitive(PrimitiveElement pe, const QStyleOption* opt, QPainter* p,
                     const QWidget* w) const override {
    const std::string style = w ? style_name(w) : std::string();
    if (pe == PE_IndicatorCheckBox && !style.empty()) {
      const bool on = opt->state & State_On;
      const auto bg = state_value(style, "indicatorbackground", on ? "selected" : "!selected");
      if (bg) return draw_indicator(opt->rect, on, *bg, style, p);
    }
    // The open list marks no active row beyond its selection (Fusion would lay a gradient on it).
    if (pe == PE_FrameFocusRect && in_drop_down_list(w)) return;
    if (pe == PE_FrameFocusRect && !style.empty()) {
      const auto focus = resolve_style(style).focuscolor;
      if (focus) {
        p->save();
        p->setPen(qcolor(*focus));
        p->setBrush(Qt::NoBrush);
        p->drawRect(opt->rect.adjusted(0, 0, -1, -1));
        p->restore();
        return;
      }
    }
    QProxyStyle::drawPrimitive(pe, opt, p, w);
  }

 private:
  static constexpr int ARROW_WIDTH = 16;

  static void draw_indicator(QRect r, bool on, Colour bg, const std::string& style, QPainter* p) {
    p->save();
    p->fillRect(r, qcolor(bg));
    p->setPen(qcolor(resolve_style(style).bordercolor.value_or(RC.hairline)));
    p->setBrush(Qt::NoBrush);
    p->drawRect(r.adjusted(0, 0, -1, -1));
    if (on) {
      const auto mark = state_value(style, "indicatorforeground", "selected");
      QPen pen(qcolor(mark.value_or(RC.onwhite)));
      pen.setWidthF(std::max(1.5, r.width() / 7.0));
      pen.setCapStyle(Qt::RoundCap);
      pen.setJoinStyle(Qt::RoundJoin);
      p->setRenderHint(QPainter::Antialiasing);
      p->setPen(pen);
      const QRectF f(r);
      const QPointF tick[] = {
          {f.left() + f.width() * 0.24, f.top() + f.height() * 0.52},
          {f.left() + f.width() * 0.43, f.top() + f.height() * 0.71},
          {f.left() + f.width() * 0.77, f.top() + f.height() * 0.31},
      };
      p->drawPolyline(tick, 3);
    }
    p->restore();
  }
};

}  // namespace

StyleSettings resolve_style(std::string_view style) {
  StyleSettings out;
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
    for (const StateMapRow& row : state_rows()) {
      if (row.style == name && row.setting == setting && row.state == state) return row.value;
    }
  }
  return std::nullopt;
}

QString theme_style_sheet() {
  QString out;
  for (const Kind& kind : kinds()) out += rules_for(kind.name, kind);
  for (const StyleRow& row : style_rows()) {
    const Kind* kind = kind_of(row.name);
    if (kind && row.name != kind->name) out += rules_for(row.name, *kind);
  }
  QString list;
  for (const ListOption& o : list_options()) {
    list += QStringLiteral("%1: %2; ").arg(o.property, q(o.value));
  }
  // The open list's frame is clam's popdown frame, solid in the root's border colour.
  list += QStringLiteral("border: 1px solid %1; ").arg(q(*resolve_style(".").bordercolor));
  out += QStringLiteral("QComboBox QAbstractItemView { %1}\n").arg(list);
  return out;
}

QString scroll_bar_style_sheet() {
  return QStringLiteral(
             "QScrollBar:vertical { background: %1; width: 10px; margin: 0; border: none; }\n"
             "QScrollBar::handle:vertical { background: %2; min-height: 24px; margin: 2px; "
             "border-radius: 3px; }\n"
             "QScrollBar::handle:vertical:hover { background: %3; }\n"
             "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: "
             "none; background: none; }\n"
             "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
      .arg(q(RC.elevated), q(RC.hairline2), q(RC.mute));
}

QPalette dialog_palette() {
  QPalette pal;
  const auto set = [&pal](QPalette::ColorRole role, Colour c) { pal.setColor(role, qcolor(c)); };
  set(QPalette::Window, RC.surface);
  set(QPalette::WindowText, RC.ink);
  set(QPalette::Base, RC.elevated);
  set(QPalette::AlternateBase, RC.card);
  set(QPalette::Text, RC.ink);
  set(QPalette::Button, RC.elevated);
  set(QPalette::ButtonText, RC.ink);
  set(QPalette::BrightText, RC.ink);
  set(QPalette::Highlight, RC.accent);
  set(QPalette::HighlightedText, RC.onwhite);
  set(QPalette::ToolTipBase, RC.elevated);
  set(QPalette::ToolTipText, RC.ink);
  set(QPalette::PlaceholderText, RC.mute);
  set(QPalette::Light, RC.hairline2);
  set(QPalette::Midlight, RC.hairline);
  set(QPalette::Mid, RC.hairline);
  set(QPalette::Dark, RC.canvas);
  set(QPalette::Shadow, RC.canvas);
  set(QPalette::Link, RC.accent);
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    pal.setColor(QPalette::Disabled, role, qcolor(RC.ash));
  }
  return pal;
}

void dress_dialog(QWidget* dialog) {
  dialog->setPalette(dialog_palette());
  dialog->setAttribute(Qt::WA_WindowPropagation);
  dialog->setFont(ui_font(10));
  dialog->setStyleSheet(
      QStringLiteral(
          "QDialog { background-color: %9; border: 1px solid %3; } QLabel { color: %2; }\n"
          "QPushButton { background-color: %1; color: %2; border: 1px solid %3; border-radius: "
          "15px; padding: 6px 18px; min-width: 56px; font-weight: bold; }\n"
          "QPushButton:hover { background-color: %4; }\n"
          "QPushButton:default { background-color: %5; color: %6; border-color: %5; }\n"
          "QPushButton:default:hover { background-color: %7; border-color: %7; }\n"
          "QPushButton:disabled { color: %8; }\n")
          .arg(q(RC.elevated), q(RC.ink), q(RC.hairline), q(RC.card), q(RC.accent), q(RC.onwhite),
               q(PRIMARY_HOVER), q(RC.ash), q(RC.surface)) +
      scroll_bar_style_sheet());
}

QStyle* _apply_theme(QWidget* main) {
  QStyle* base = QStyleFactory::create("Fusion");
  if (!base) base = QStyleFactory::create(QApplication::style()->name());
  if (base) QApplication::setStyle(new ThemeStyle(base));
  fill_background(main, RC.canvas);
  main->setStyleSheet(theme_style_sheet());
  return QApplication::style();
}

void set_theme_style(QWidget* w, std::string_view style) {
  w->setProperty(STYLE_PROPERTY, q(style));
  if (w->testAttribute(Qt::WA_WState_Polished)) {
    w->style()->unpolish(w);
    w->style()->polish(w);
  }
}

void fill_background(QWidget* w, Colour c) {
  w->setAutoFillBackground(true);
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, qcolor(c));
  w->setPalette(pal);
}

QLabel* plain_label(QWidget* parent, const QString& text, Colour fg, Colour bg, double pt) {
  auto* label = new QLabel(text, parent);
  label->setFont(ui_font(pt));
  fill_background(label, bg);
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, qcolor(fg));
  label->setPalette(pal);
  return label;
}

QString theme_style_of(const QWidget* w) { return w->property(STYLE_PROPERTY).toString(); }

}  // namespace zpx::gui
