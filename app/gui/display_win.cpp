#include <windows.h>

#include <cstdlib>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QSettings>
#include <QtGlobal>

#include "app/gui/display.h"
#include "app/gui/font.h"
#include "update/version.h"

namespace zpx::gui::platform {

void make_dpi_aware() {
  // Per-monitor aware (2) through shcore; only when that cannot be called at all, the older
  // system-wide call of user32. Both from the system folder only, never from the search path.
  if (HMODULE shcore = LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
    using SetAwareness = HRESULT(WINAPI*)(int);
    if (auto set_awareness = reinterpret_cast<SetAwareness>(
            reinterpret_cast<void*>(GetProcAddress(shcore, "SetProcessDpiAwareness")))) {
      set_awareness(2);
      return;
    }
  }
  if (HMODULE user32 = LoadLibraryExW(L"user32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
    using SetAware = BOOL(WINAPI*)();
    if (auto set_aware = reinterpret_cast<SetAware>(
            reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDPIAware")))) {
      set_aware();
    }
  }
}

void choose_font_engine() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", QByteArray("windows:fontengine=freetype"));
  }
}

std::optional<std::string> missing_display() { return std::nullopt; }

void return_free_memory() {}

void keep_installed_entry_current() {
  // The key that packaging/windows/zpx-env.nsi writes.
  QSettings entry(QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\"
                                 "Uninstall\\ZPX-env"),
                  QSettings::NativeFormat);
  const QString installed = entry.value(QStringLiteral("InstallLocation")).toString();
  if (installed.isEmpty()) return;
  const QString here = QDir::cleanPath(QCoreApplication::applicationDirPath());
  if (QDir::cleanPath(QDir::fromNativeSeparators(installed)).compare(here, Qt::CaseInsensitive) !=
      0) {
    return;
  }
  const QString version = QString::fromUtf8(update::VERSION);
  if (entry.value(QStringLiteral("DisplayVersion")).toString() != version) {
    entry.setValue(QStringLiteral("DisplayVersion"), version);
  }
}

void with_emoji_family(QLineEdit* entry) {
  if (emoji_family().isEmpty()) return;
  QFont font = entry->font();
  QStringList families = font.families().isEmpty() ? QStringList{font.family()} : font.families();
  if (families.contains(emoji_family())) return;
  families.append(emoji_family());
  font.setFamilies(families);
  entry->setFont(font);
}

bool ends_without_teardown() { return true; }

void end_process(int code) {
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
  std::_Exit(code);
}

}  // namespace zpx::gui::platform
