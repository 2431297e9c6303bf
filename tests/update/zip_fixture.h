// Small ZIP archives for the extraction tests, written with libzip, names taken as given.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zpx::testing {

struct ZipEntry {
  std::string name;  // raw, hostile or not; a trailing "/" makes a folder entry
  std::string data;  // a link's target for a symbolic link
  std::optional<std::uint32_t> unix_mode;  // full st_mode, for example 0100755 or 0120777
};

// Writes `entries` in order to a new archive at `zip`; throws when libzip fails.
void write_zip(const std::filesystem::path& zip, const std::vector<ZipEntry>& entries);

// The names in an archive, in order.
std::vector<std::string> zip_names(const std::filesystem::path& zip);

// Rewrites the archive `from` to `to` with the entry `name` holding `data` and `unix_mode`.
void replace_in_zip(const std::filesystem::path& from, const std::filesystem::path& to,
                    const std::string& name, const std::string& data, std::uint32_t unix_mode);

// Rewrites the archive `from` to `to` with every entry's attributes in MS-DOS form, as many
// ZIP tools on Windows write them: no Unix modes at all.
void without_unix_modes(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace zpx::testing
