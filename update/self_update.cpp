#include "update/self_update.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "compiler/error.h"
#include "compiler/resource_base.h"
#include "update/update_server.h"

#ifndef ZPX_UPDATE_PUBLIC_KEY
#error "ZPX_UPDATE_PUBLIC_KEY must be set by the build"
#endif

namespace zpx::update {

UpdateTarget running_program() {
  const std::filesystem::path executable = compiler::executable_path();
  UpdateTarget target;
  target.program_folder = executable.parent_path();
  // As started, so that a renamed executable looks for its own name in the package.
  const QStringList arguments = QCoreApplication::arguments();
  target.executable_name = arguments.isEmpty()
                               ? executable.filename().string()
                               : QFileInfo(arguments.front()).fileName().toStdString();
  target.temp_folder = QDir::tempPath().toStdString();
  target.public_key = ZPX_UPDATE_PUBLIC_KEY;
  return target;
}

std::string package_url(const json& manifest) {
  const auto url = manifest.is_object() ? manifest.find("url") : manifest.end();
  if (url == manifest.end() || url->is_null()) return std::string(UPDATE_ZIP_URL);
  if (!url->is_string()) return url->dump();  // no address: the HTTPS test refuses it
  const std::string& text = url->get_ref<const std::string&>();
  return text.empty() ? std::string(UPDATE_ZIP_URL) : text;
}

void do_update(const json&, const DownloadProgress&, const UpdateTarget&) {
  throw Error("업데이트가 아직 준비되지 않음");
}

}  // namespace zpx::update
