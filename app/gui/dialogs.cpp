#include "app/gui/dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPainter>
#include <QUrl>

#include "app/gui/colour.h"
#include "app/gui/font.h"
#include "app/gui/palette.h"
#include "app/gui/theme.h"

namespace zpx::gui {
namespace {

// The icon of a message box: a disk in the accent colour (information) or in `gap` (warning,
// error) with its mark in `onwhite`.
QPixmap message_icon(QMessageBox::Icon kind) {
  constexpr int SIZE = 32;
  QPixmap pixmap(SIZE, SIZE);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(qcolor(kind == QMessageBox::Information ? RC.accent : RC.gap));
  p.drawEllipse(QRectF(1, 1, SIZE - 2, SIZE - 2));
  p.setPen(qcolor(RC.onwhite));
  p.setFont(ui_font(13, true));
  const QString mark = kind == QMessageBox::Information ? QStringLiteral("i")
                       : kind == QMessageBox::Warning   ? QStringLiteral("!")
                                                        : QStringLiteral("\u2715");
  p.drawText(QRect(0, 0, SIZE, SIZE), Qt::AlignCenter, mark);
  return pixmap;
}

void show_message(QWidget* parent, QMessageBox::Icon kind, const QString& title,
                  const QString& text) {
  QMessageBox box(parent);
  box.setWindowTitle(title);
  box.setText(text);
  box.setIconPixmap(message_icon(kind));
  box.setStandardButtons(QMessageBox::Ok);
  dress_dialog(&box);
  box.exec();
}

class SystemDialogs final : public Dialogs {
 public:
  void info(QWidget* parent, const QString& title, const QString& text) override {
    show_message(parent, QMessageBox::Information, title, text);
  }
  void warning(QWidget* parent, const QString& title, const QString& text) override {
    show_message(parent, QMessageBox::Warning, title, text);
  }
  void error(QWidget* parent, const QString& title, const QString& text) override {
    show_message(parent, QMessageBox::Critical, title, text);
  }
  QString choose_directory(QWidget* parent) override {
    // The platform's own chooser where its theme has one; else Qt's, in the window's look.
    QFileDialog chooser(parent);
    chooser.setFileMode(QFileDialog::Directory);
    chooser.setOption(QFileDialog::ShowDirsOnly);
    dress_dialog(&chooser);
    if (chooser.exec() != QDialog::Accepted) return {};
    const QStringList chosen = chooser.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
  }
  // The address comes from the update server's answer: only a web address goes on, never a
  // local file or another scheme's handler, which the desktop's opener would run.
  bool open_url(const QString& url) override {
    const QUrl address(url);
    if (address.scheme() != QLatin1String("https") && address.scheme() != QLatin1String("http"))
      return false;
    return QDesktopServices::openUrl(address);
  }
};

}  // namespace

Dialogs& system_dialogs() {
  static SystemDialogs dialogs;
  return dialogs;
}

}  // namespace zpx::gui
