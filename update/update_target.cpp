#include "update/update_target.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "base/resource_base.h"
#include "update/update_script.h"

#ifndef ZPX_UPDATE_PUBLIC_KEY
#error "ZPX_UPDATE_PUBLIC_KEY must be set by the build"
#endif

namespace zpx::update {

namespace fs = std::filesystem;

UpdateTarget running_program() {
  const std::filesystem::path executable = executable_path();
  UpdateTarget target;
  target.program_folder = executable.parent_path();
  const QStringList arguments =
      QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList();
  target.executable_name = restarted_name(
      arguments.isEmpty() ? std::string() : QFileInfo(arguments.front()).fileName().toStdString(),
      executable);
  target.temp_folder = fs::path(QDir::tempPath().toStdU16String());
  target.public_key = ZPX_UPDATE_PUBLIC_KEY;
  return target;
}

}  // namespace zpx::update
