// Reading and writing the program's text files: UTF-8, the platform's line ends.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zpx {

// The file's text with every line end turned into LF. Fails with zpx::Error naming `shown_as`
// when the file cannot be read or is not valid UTF-8 (with the line of the first bad byte).
std::string read_text_file(const std::filesystem::path& path, const std::string& shown_as);

// LF line ends turned into the platform's.
std::string to_platform_line_ends(std::string_view text);

// A path from UTF-8 text, whatever the platform's narrow encoding is.
std::filesystem::path utf8_path(std::string_view text);

// The platform's line end: "\r\n" on Windows, "\n" elsewhere.
std::string_view platform_line_end();

}  // namespace zpx
