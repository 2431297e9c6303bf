#include "tests/app/gui/gui_window_fixture.h"

#include <memory>

#include "compiler/resource_base.h"

namespace zpx::testing {
namespace {

const std::filesystem::path& data_copy() {
  static const std::unique_ptr<TempDir> dir = [] {
    auto d = std::make_unique<TempDir>();
    const std::filesystem::path source = ZPX_SOURCE_DIR;
    copy_tree(source / "config", *d / "config");
    copy_tree(source / "40_Skills", *d / "40_Skills");
    std::filesystem::create_directories(*d / "app");
    copy_tree(source / "app" / "assets", *d / "app" / "assets");
    return d;
  }();
  return dir->path();
}

std::string record(const char* kind, const QString& title, const QString& text) {
  return std::string(kind) + "|" + title.toStdString() + "|" + text.toStdString();
}

}  // namespace

void use_test_resource_base() {
  load_built_yaml_module();
  compiler::settle_resource_base({data_copy(), compiler::Layout::source_tree});
}

HiddenDataFile::HiddenDataFile(const std::string& relative) : path_(data_copy() / relative) {
  std::filesystem::rename(path_, path_.string() + ".hidden");
}

HiddenDataFile::~HiddenDataFile() { std::filesystem::rename(path_.string() + ".hidden", path_); }

void ScriptedDialogs::info(QWidget*, const QString& title, const QString& text) {
  shown.push_back(record("info", title, text));
}
void ScriptedDialogs::warning(QWidget*, const QString& title, const QString& text) {
  shown.push_back(record("warning", title, text));
}
void ScriptedDialogs::error(QWidget*, const QString& title, const QString& text) {
  shown.push_back(record("error", title, text));
}
bool ScriptedDialogs::open_url(const QString& url) {
  opened.push_back(url.toStdString());
  return true;
}

}  // namespace zpx::testing
