// What the window tests share: a private copy of the data to break, and dialogs that answer
// themselves.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/gui/dialogs.h"
#include "tests/support/test_support.h"

namespace zpx::testing {

// Settles the resource base, once per process, on a copy of the shipped data (source-tree
// layout) and loads the built YAML module.
void use_test_resource_base();

// A data file of that copy moved away for the object's lifetime.
class HiddenDataFile {
 public:
  explicit HiddenDataFile(const std::string& relative);
  ~HiddenDataFile();
  HiddenDataFile(const HiddenDataFile&) = delete;
  HiddenDataFile& operator=(const HiddenDataFile&) = delete;

 private:
  std::filesystem::path path_;
};

// Records each dialog as "kind|title|text" and returns at once; the chooser answers
// `directory`.
class ScriptedDialogs : public gui::Dialogs {
 public:
  void info(QWidget*, const QString& title, const QString& text) override;
  void warning(QWidget*, const QString& title, const QString& text) override;
  void error(QWidget*, const QString& title, const QString& text) override;
  QString choose_directory(QWidget*) override { return directory; }
  bool open_url(const QString& url) override;

  std::vector<std::string> shown;
  std::vector<std::string> opened;
  QString directory;
};

}  // namespace zpx::testing
