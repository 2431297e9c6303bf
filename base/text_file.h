// Reading and writing the program's text files: UTF-8, the platform's line ends.
#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace zpx {

// The file's text with every line end turned into LF. Fails with zpx::Error naming `shown_as`
// when the file cannot be read, is no regular file (a folder, a named pipe, a device: nothing
// but a regular file is opened), is larger than `max_bytes` (before anything is read), or is
// not valid UTF-8 (with the line of the first bad byte).
std::string read_text_file(const std::filesystem::path& path, const std::string& shown_as,
                           std::uintmax_t max_bytes = std::numeric_limits<std::uintmax_t>::max());

// The same without turning line ends into LF: the file's bytes, checked as read_text_file
// checks them.
std::string read_text_bytes(const std::filesystem::path& path, const std::string& shown_as,
                            std::uintmax_t max_bytes = std::numeric_limits<std::uintmax_t>::max());

// The same bytes, refused and read as read_text_bytes does them, without the UTF-8 check: for a
// text known good by other means, or checked later with check_utf8.
std::string read_file_bytes(const std::filesystem::path& path, const std::string& shown_as,
                            std::uintmax_t max_bytes = std::numeric_limits<std::uintmax_t>::max());

// Fails with zpx::Error "{shown_as}: not valid UTF-8 text (line L, column C)" at the first bad
// byte of `bytes`.
void check_utf8(std::string_view bytes, const std::string& shown_as);

// What a file of that type is, in words for a message: "a folder", "a named pipe (FIFO)", ...
std::string_view file_kind(std::filesystem::file_type type);

// LF line ends turned into the platform's.
std::string to_platform_line_ends(std::string_view text);

// A path from UTF-8 text, whatever the platform's narrow encoding is.
std::filesystem::path utf8_path(std::string_view text);

// A path as UTF-8 text, the same on every system: path::string() is in the ANSI code page on
// Windows and fails on a name it cannot represent.
std::string path_text(const std::filesystem::path& path);

// A path as the user reads it: path_text with the platform's separators (a name joined from
// "config/roles.json" shows `\` on Windows).
std::string shown_path(const std::filesystem::path& path);

// The platform's line end: "\r\n" on Windows, "\n" elsewhere.
std::string_view platform_line_end();

// What is at `path` (links followed) and, for a regular file, its size: from one look where the
// system tells both. A file that cannot be examined is not_found or none, as
// std::filesystem::status tells it.
struct PathFacts {
  std::filesystem::file_status status;
  std::optional<std::uintmax_t> size;
};
PathFacts path_facts(const std::filesystem::path& path);

}  // namespace zpx
