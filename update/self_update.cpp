#include "update/self_update.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <system_error>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "base/error.h"
#include "base/resource_base.h"
#include "base/text_file.h"
#include "update/new_program.h"
#include "update/package_check.h"
#include "update/package_download.h"
#include "update/package_extract.h"
#include "update/private_folder.h"
#include "update/replace_check.h"
#include "update/update_error.h"
#include "update/update_script.h"
#include "update/update_server.h"

namespace zpx::update {
namespace {

namespace fs = std::filesystem;

// Removes the attempt's folder unless the script has taken it over.
class AttemptFolder {
 public:
  explicit AttemptFolder(fs::path path) : path_(std::move(path)) {}
  ~AttemptFolder() {
    if (path_.empty()) return;
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  AttemptFolder(const AttemptFolder&) = delete;
  AttemptFolder& operator=(const AttemptFolder&) = delete;
  const fs::path& path() const { return path_; }
  void hand_over() { path_.clear(); }

 private:
  fs::path path_;
};

void write_bytes(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    throw UpdateError(write_failure(errno), "cannot write the update script " + path_text(file),
                      std::strerror(errno));
  }
}

}  // namespace

void do_update(const json& manifest, const DownloadProgress& progress, const UpdateTarget& target) {
  const std::string url = package_url(manifest);
  require_https(url);
  if (const std::optional<std::string> why = replace_blocker(target.program_folder)) {
    throw UpdateError(Failure::not_writable, "the program folder cannot be replaced: " + *why,
                      *why);
  }
  AttemptFolder attempt(new_private_folder(target.temp_folder, UPDATE_FOLDER_PREFIX));
  const fs::path& update_folder = attempt.path();

  const fs::path package = update_folder / "ZPX-env.zip";
  download_package(url, package, progress, {std::chrono::seconds(180), target.trusted_ca_pem});
  check_package(package, manifest, target.public_key);

  const fs::path extract = update_folder / "extract";
  extract_package(package, extract);
  const fs::path new_folder = extract / "ZPX-env";
  require_executable(new_folder, target.executable_name);
  make_runnable(new_folder, target.executable_name);
  require_startable(new_folder / utf8_path(target.executable_name));

  const fs::path script = update_folder / update_script_name();
  write_bytes(script, update_script(new_folder, target.program_folder, target.executable_name,
                                    update_folder));
  try {
    launch_update_script(script, {path_text(new_folder), path_text(target.program_folder),
                                  target.executable_name, path_text(update_folder)});
  } catch (const UpdateError&) {
    throw;
  } catch (const Error& e) {
    throw UpdateError(Failure::no_start, e.what(), e.what());
  }
  attempt.hand_over();
}

}  // namespace zpx::update
