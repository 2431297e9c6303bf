#include "update/install_report.h"

#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "base/text.h"
#include "base/text_file.h"
#include "update/private_folder.h"
#include "update/update_target.h"
#include "update/update_script.h"

namespace zpx::update {
namespace {

namespace fs = std::filesystem;

// A report is one short line; more is not ours to show.
constexpr std::size_t kMaxReportBytes = 4096;

}  // namespace

std::optional<std::string> take_install_report(const fs::path& temp_folder) {
  std::error_code ec;
  std::optional<std::string> newest;
  fs::file_time_type newest_time{};
  std::vector<fs::path> taken;
  for (fs::directory_iterator it(temp_folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path folder = it->path();
    if (!path_text(folder.filename()).starts_with(UPDATE_FOLDER_PREFIX)) continue;
    const fs::path report = folder / INSTALL_REPORT;
    if (!is_private_folder(folder) ||
        fs::symlink_status(report, ec).type() != fs::file_type::regular) {
      continue;
    }
    std::ifstream in(report, std::ios::binary);
    std::string text(kMaxReportBytes, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    const fs::file_time_type time = fs::last_write_time(report, ec);
    taken.push_back(folder);
    if (!newest || time > newest_time) {
      newest = controls_replaced(trim(text));
      newest_time = time;
    }
  }
  for (const fs::path& folder : taken) fs::remove_all(folder, ec);
  return newest;
}

}  // namespace zpx::update
