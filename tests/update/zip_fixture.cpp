#include "tests/update/zip_fixture.h"

#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace zpx::testing {
namespace {

zip_t* open_archive(const std::filesystem::path& zip, int flags) {
  int code = 0;
  zip_t* archive = zip_open(zip.c_str(), flags, &code);
  if (archive == nullptr) throw std::runtime_error("zip_open failed: " + zip.string());
  return archive;
}

void add(zip_t* archive, const ZipEntry& entry) {
  zip_int64_t index;
  if (!entry.name.empty() && entry.name.back() == '/') {
    index = zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_UTF_8);
  } else {
    // libzip copies the bytes when the archive is written: the buffer must live till then.
    void* copy = std::malloc(entry.data.size() + 1);
    std::memcpy(copy, entry.data.data(), entry.data.size());
    zip_source_t* source = zip_source_buffer(archive, copy, entry.data.size(), 1);
    index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) zip_source_free(source);
  }
  if (index < 0)
    throw std::runtime_error("cannot add " + entry.name + ": " + zip_strerror(archive));
  if (entry.unix_mode) {
    zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                     *entry.unix_mode << 16);
  }
}

}  // namespace

void write_zip(const std::filesystem::path& zip, const std::vector<ZipEntry>& entries) {
  zip_t* archive = open_archive(zip, ZIP_CREATE | ZIP_TRUNCATE);
  for (const ZipEntry& entry : entries) add(archive, entry);
  if (zip_close(archive) != 0) throw std::runtime_error("zip_close failed");
}

std::vector<std::string> zip_names(const std::filesystem::path& zip) {
  zip_t* archive = open_archive(zip, ZIP_RDONLY);
  std::vector<std::string> names;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    names.emplace_back(zip_get_name(archive, static_cast<zip_uint64_t>(i), 0));
  }
  zip_discard(archive);
  return names;
}

void replace_in_zip(const std::filesystem::path& from, const std::filesystem::path& to,
                    const std::string& name, const std::string& data, std::uint32_t unix_mode) {
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
  zip_t* archive = open_archive(to, 0);
  add(archive, {name, data, unix_mode});
  if (zip_close(archive) != 0) throw std::runtime_error("zip_close failed");
}

void without_unix_modes(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
  zip_t* archive = open_archive(to, 0);
  constexpr zip_uint32_t kDosFolder = 0x10;
  constexpr zip_uint32_t kDosArchive = 0x20;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    const std::string name = zip_get_name(archive, index, 0);
    const bool folder = !name.empty() && name.back() == '/';
    if (zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_DOS,
                                         folder ? kDosFolder : kDosArchive) != 0) {
      throw std::runtime_error("cannot set the attributes of " + name);
    }
  }
  if (zip_close(archive) != 0) throw std::runtime_error("zip_close failed");
}

}  // namespace zpx::testing
