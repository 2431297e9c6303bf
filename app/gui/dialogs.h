// The window's dialogs, the directory chooser and the web browser, behind one seam so that
// tests answer them without a person.
#pragma once

#include <QString>

class QWidget;

namespace zpx::gui {

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Modal message boxes with one button, centred on `parent`; they return when closed.
  virtual void info(QWidget* parent, const QString& title, const QString& text) = 0;
  virtual void warning(QWidget* parent, const QString& title, const QString& text) = 0;
  virtual void error(QWidget* parent, const QString& title, const QString& text) = 0;
  // The system's directory chooser without title or start folder; empty when cancelled.
  virtual QString choose_directory(QWidget* parent) = 0;
  // Opens the address in the default web browser; false when that failed.
  virtual bool open_url(const QString& url) = 0;
};

// The real message boxes, chooser and browser.
Dialogs& system_dialogs();

}  // namespace zpx::gui
