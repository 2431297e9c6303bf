#include "base/text_file.h"

#include <fstream>
#include <system_error>

#include "base/error.h"
#include "base/text.h"

namespace zpx {

std::string_view file_kind(std::filesystem::file_type type) {
  using std::filesystem::file_type;
  switch (type) {
    case file_type::regular:
      return "a regular file";
    case file_type::directory:
      return "a folder";
    case file_type::symlink:
      return "a link";
    case file_type::fifo:
      return "a named pipe (FIFO)";
    case file_type::socket:
      return "a socket";
    case file_type::block:
      return "a block device";
    case file_type::character:
      return "a character device";
    default:
      return "a special file";
  }
}

std::string read_text_file(const std::filesystem::path& path, const std::string& shown_as,
                           std::uintmax_t max_bytes) {
  return normalize_line_ends(read_text_bytes(path, shown_as, max_bytes));
}

std::string read_text_bytes(const std::filesystem::path& path, const std::string& shown_as,
                            std::uintmax_t max_bytes) {
  std::string raw = read_file_bytes(path, shown_as, max_bytes);
  check_utf8(raw, shown_as);
  return raw;
}

void check_utf8(std::string_view bytes, const std::string& shown_as) {
  if (auto bad = first_invalid_utf8(bytes)) {
    const TextPosition at = position_of(bytes, *bad);
    throw Error(shown_as + ": not valid UTF-8 text (line " + std::to_string(at.line) + ", column " +
                std::to_string(at.column) + ")");
  }
}

std::string read_file_bytes(const std::filesystem::path& path, const std::string& shown_as,
                            std::uintmax_t max_bytes) {
  // One look tells the kind and the size: the data files are read on every run.
  const PathFacts facts = path_facts(path);
  const std::filesystem::file_status& status = facts.status;
  if (std::filesystem::is_directory(status)) throw Error(shown_as + ": is a folder, not a file");
  // Opening a named pipe waits for a writer, and a device never ends.
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    throw Error(shown_as + ": is " + std::string(file_kind(status.type())) +
                ", not a regular file");
  }
  if (facts.size && *facts.size > max_bytes) {
    throw Error(shown_as + ": is larger than " + std::to_string(max_bytes >> 20) + " MiB (" +
                std::to_string(*facts.size) + " bytes), too large for a document");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) throw Error(shown_as + ": file not found");
    throw Error(shown_as + ": cannot be opened for reading");
  }
  // One read of the size the file had, into the text itself: a stream copy read the data files
  // in pieces and copied them twice.
  std::string raw;
  if (facts.size && *facts.size > 0) {
    raw.resize(static_cast<std::size_t>(*facts.size));
    in.read(raw.data(), static_cast<std::streamsize>(raw.size()));
    raw.resize(static_cast<std::size_t>(in.gcount()));
  }
  // Whatever the file grew by meanwhile, or all of a file whose size was not told.
  char rest[4096];
  while (in) {
    in.read(rest, sizeof rest);
    raw.append(rest, static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) throw Error(shown_as + ": read failed");
  return raw;
}

std::filesystem::path utf8_path(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string path_text(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::string shown_path(const std::filesystem::path& path) {
  std::filesystem::path shown = path;
  return path_text(shown.make_preferred());
}

std::string to_platform_line_ends(std::string_view text) {
  const std::string_view end = platform_line_end();
  if (end == "\n") return std::string(text);
  return replace_all(text, "\n", end);
}

}  // namespace zpx
