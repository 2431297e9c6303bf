#include "update/self_update.h"

#include <chrono>
#include <fstream>
#include <system_error>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "compiler/error.h"
#include "compiler/resource_base.h"
#include "update/new_program.h"
#include "update/package_check.h"
#include "update/package_download.h"
#include "update/package_extract.h"
#include "update/path_text.h"
#include "update/private_folder.h"
#include "update/update_script.h"
#include "update/update_server.h"

#ifndef ZPX_UPDATE_PUBLIC_KEY
#error "ZPX_UPDATE_PUBLIC_KEY must be set by the build"
#endif

namespace zpx::update {
namespace {

namespace fs = std::filesystem;

// Removes what it can and leaves the rest, as a folder left locked must not stop an update.
void remove_what_can_be_removed(const fs::path& path) {
  std::error_code ec;
  if (fs::symlink_status(path, ec).type() == fs::file_type::directory) {
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
      remove_what_can_be_removed(it->path());
    }
  }
  fs::remove(path, ec);
}

void fresh_update_folder(const fs::path& folder) {
  remove_what_can_be_removed(folder);
  std::error_code ec;
  fs::create_directories(folder, ec);
  keep_private(folder);
}

void write_bytes(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw Error("cannot write the update script " + path_text(file));
}

}  // namespace

UpdateTarget running_program() {
  const std::filesystem::path executable = compiler::executable_path();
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

std::string package_url(const json& manifest) {
  const auto url = manifest.is_object() ? manifest.find("url") : manifest.end();
  if (url == manifest.end() || url->is_null()) return std::string(UPDATE_ZIP_URL);
  if (!url->is_string()) return url->dump();  // no address: the HTTPS test refuses it
  const std::string& text = url->get_ref<const std::string&>();
  return text.empty() ? std::string(UPDATE_ZIP_URL) : text;
}

void do_update(const json& manifest, const DownloadProgress& progress, const UpdateTarget& target) {
  const std::string url = package_url(manifest);
  require_https(url);
  const fs::path update_folder = target.temp_folder / "zpx-update";
  fresh_update_folder(update_folder);

  const fs::path package = update_folder / "ZPX-env.zip";
  download_package(url, package, progress, {std::chrono::seconds(180), target.trusted_ca_pem});
  check_package(package, manifest, target.public_key);

  const fs::path extract = update_folder / "extract";
  extract_package(package, extract);
  const fs::path new_folder = extract / "ZPX-env";
  require_executable(new_folder, target.executable_name);

  const fs::path script = update_folder / update_script_name();
  write_bytes(script, update_script(new_folder, target.program_folder, target.executable_name));
  launch_update_script(script);
}

}  // namespace zpx::update
