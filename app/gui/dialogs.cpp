#include "app/gui/dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

namespace zpx::gui {
namespace {

class SystemDialogs final : public Dialogs {
 public:
  void info(QWidget* parent, const QString& title, const QString& text) override {
    QMessageBox::information(parent, title, text);
  }
  void warning(QWidget* parent, const QString& title, const QString& text) override {
    QMessageBox::warning(parent, title, text);
  }
  void error(QWidget* parent, const QString& title, const QString& text) override {
    QMessageBox::critical(parent, title, text);
  }
  QString choose_directory(QWidget* parent) override {
    return QFileDialog::getExistingDirectory(parent);
  }
  bool open_url(const QString& url) override { return QDesktopServices::openUrl(QUrl(url)); }
};

}  // namespace

Dialogs& system_dialogs() {
  static SystemDialogs dialogs;
  return dialogs;
}

}  // namespace zpx::gui
