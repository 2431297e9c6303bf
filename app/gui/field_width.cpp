#include "app/gui/field_width.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>

#include "app/gui/theme.h"

namespace zpx::gui {

int chars_width(const QWidget* w, int chars) {
  return chars * QFontMetrics(w->font()).horizontalAdvance(QLatin1Char('0'));
}

QLineEdit* entry(QWidget* parent, int chars) {
  auto* e = new QLineEdit(parent);
  e->ensurePolished();
  const int pad = resolve_style("TEntry").padding.value_or(0);
  e->setFixedWidth(chars_width(e, chars) + 2 * pad + 2);
  return e;
}

QComboBox* selector(QWidget* parent, std::initializer_list<std::string_view> values,
                    std::string_view current, int chars) {
  auto* c = new QComboBox(parent);
  for (std::string_view v : values) {
    c->addItem(QString::fromUtf8(v.data(), static_cast<qsizetype>(v.size())));
  }
  c->setMinimumContentsLength(chars);
  c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  c->setCurrentText(QString::fromUtf8(current.data(), static_cast<qsizetype>(current.size())));
  return c;
}

}  // namespace zpx::gui
