#include "update/install_report.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/test_support.h"
#include "update/update_script.h"

namespace zpx::update {
namespace {

namespace fs = std::filesystem;
using zpx::testing::TempDir;
using zpx::testing::write_file;

// A report as a failed script leaves it: in a private folder of the user.
fs::path leave_report(const fs::path& temp, const std::string& name, const std::string& text) {
  const fs::path folder = temp / name;
  write_file(folder / INSTALL_REPORT, text);
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
  return folder;
}

TEST(InstallReportTest, IsReadOnceAndItsFolderRemoved) {
  const TempDir temp;
  const fs::path folder = leave_report(temp.path(), "zpx-update-a1B2c3",
                                       "  cp: cannot create 'x': Permission denied\n");
  EXPECT_EQ(take_install_report(temp.path()), "cp: cannot create 'x': Permission denied");
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_EQ(take_install_report(temp.path()), std::nullopt);
}

TEST(InstallReportTest, OfSeveralTheNewestIsToldAndAllAreRemoved) {
  const TempDir temp;
  const fs::path old = leave_report(temp.path(), "zpx-update-old", "the older one");
  fs::last_write_time(old / INSTALL_REPORT,
                      fs::file_time_type::clock::now() - std::chrono::hours(1));
  const fs::path recent = leave_report(temp.path(), "zpx-update-new", "the newer one");
  EXPECT_EQ(take_install_report(temp.path()), "the newer one");
  EXPECT_FALSE(fs::exists(old) || fs::exists(recent));
}

TEST(InstallReportTest, AReportWithLineBreaksIsOneLine) {
  const TempDir temp;
  leave_report(temp.path(), "zpx-update-x", "first\nsecond\x1b[2J");
  EXPECT_EQ(take_install_report(temp.path()), "first\xEF\xBF\xBDsecond\xEF\xBF\xBD[2J");
}

struct ForeignRow {
  const char* name;
  // Makes the folder foreign; returns what must be left as it is.
  std::function<fs::path(const fs::path& folder)> spoil;
};

void PrintTo(const ForeignRow& row, std::ostream* out) { *out << row.name; }

class ForeignReportTest : public ::testing::TestWithParam<ForeignRow> {};

// Nobody else sharing the temporary folder can make the program tell something.
TEST_P(ForeignReportTest, IsNeitherToldNorRemoved) {
  const TempDir temp;
  const fs::path folder = leave_report(temp.path(), "zpx-update-planted", "planted words");
  const fs::path left = GetParam().spoil(folder);
  EXPECT_EQ(take_install_report(temp.path()), std::nullopt);
  EXPECT_TRUE(fs::exists(fs::symlink_status(left)));
  EXPECT_TRUE(fs::exists(fs::symlink_status(left / INSTALL_REPORT)));
}

INSTANTIATE_TEST_SUITE_P(
    Folders, ForeignReportTest,
    ::testing::Values(ForeignRow{"of_another_owner",
                                 [](const fs::path& f) {
                                   EXPECT_EQ(::chown(f.c_str(), 12345, 12345), 0);
                                   return f;
                                 }},
                      ForeignRow{"open_to_others",
                                 [](const fs::path& f) {
                                   fs::permissions(f, fs::perms(0755));
                                   return f;
                                 }},
                      ForeignRow{"a_link_to_a_folder",
                                 [](const fs::path& f) {
                                   const fs::path real = f.parent_path() / "real";
                                   fs::rename(f, real);
                                   fs::create_directory_symlink(real, f);
                                   return real;
                                 }},
                      ForeignRow{"a_report_that_is_a_link",
                                 [](const fs::path& f) {
                                   fs::rename(f / INSTALL_REPORT, f / "elsewhere");
                                   fs::create_symlink(f / "elsewhere", f / INSTALL_REPORT);
                                   return f;
                                 }},
                      ForeignRow{"not_an_update_folder",
                                 [](const fs::path& f) {
                                   fs::rename(f, f.parent_path() / "other-folder");
                                   return f.parent_path() / "other-folder";
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zpx::update
