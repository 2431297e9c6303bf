#include <atomic>
#include <cerrno>
#include <fstream>
#include <random>
#include <system_error>

#include "compiler/documents.h"
#include "compiler/text_file.h"

namespace zpx::compiler {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view BACKUP_SUFFIX = ".bak";

// Paths in messages as UTF-8 on every platform.
std::string shown(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// The relative name's forward slashes separate folders on every platform.
fs::path join_relative(const fs::path& target, std::string_view relative) {
  fs::path path = target;
  std::size_t start = 0;
  for (std::size_t end; (end = relative.find('/', start)) != std::string_view::npos;
       start = end + 1) {
    path /= fs::path(std::u8string(relative.begin() + start, relative.begin() + end));
  }
  path /= fs::path(std::u8string(relative.begin() + start, relative.end()));
  return path;
}

void create_parent(const fs::path& path) {
  const fs::path parent = path.parent_path();
  std::error_code ec;
  fs::create_directories(parent, ec);
  if (!ec && !fs::is_directory(parent, ec)) ec = std::make_error_code(std::errc::not_a_directory);
  if (ec) {
    throw Error(shown(path) + ": cannot create its folder " + shown(parent) + " (" + ec.message() +
                ")");
  }
}

// A name beside `path` that no other writer picks at the same moment.
fs::path temporary_beside(const fs::path& path) {
  static std::atomic<unsigned> counter{0};
  static const unsigned seed = std::random_device{}();
  fs::path name = path.filename();
  name += ".zpx-" + std::to_string(seed) + "-" + std::to_string(counter++) + ".tmp";
  return path.parent_path() / name;
}

// Empty on success, else what went wrong.
std::string write_bytes(const fs::path& path, const std::string& bytes) {
  // The streams leave the system's reason in errno; it tells a full disk from a locked folder.
  const auto reason = [](const char* what) {
    const int error = errno;
    return error == 0 ? std::string(what)
                      : std::string(what) + ": " + std::generic_category().message(error);
  };
  errno = 0;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return reason("cannot create a temporary file beside it");
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.flush();
  out.close();
  return out.fail() ? reason("writing the temporary file failed") : "";
}

// Readers see the old file or the new one, never a part: the text goes to a temporary file
// that then takes the file's place.
void replace_file(const fs::path& path, std::string_view text) {
  const fs::path temporary = temporary_beside(path);
  std::string failure = write_bytes(temporary, to_platform_line_ends(text));
  if (failure.empty()) {
    std::error_code ec;
    fs::rename(temporary, path, ec);
    if (ec) failure = ec.message();
  }
  if (failure.empty()) return;
  std::error_code ignored;
  fs::remove(temporary, ignored);
  throw Error(shown(path) + ": cannot be written (" + failure + ")");
}

bool exists_at(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (ec && ec != std::errc::no_such_file_or_directory) {
    throw Error(shown(path) + ": cannot be examined (" + ec.message() + ")");
  }
  return fs::exists(status);
}

void back_up(const fs::path& path) {
  const std::string text = read_text_file(path, shown(path));
  fs::path backup = path;
  backup += BACKUP_SUFFIX;
  replace_file(backup, text);
}

}  // namespace

std::vector<std::string> write_env(const fs::path& target, const CompileResult& result) {
  std::vector<std::string> written;
  for (const auto& [relative, text] : result.files) {
    const fs::path path = join_relative(target, relative);
    create_parent(path);
    if (exists_at(path)) back_up(path);
    replace_file(path, text);
    written.push_back(relative);
  }
  return written;
}

}  // namespace zpx::compiler
