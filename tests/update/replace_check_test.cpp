#include "update/replace_check.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/process.h"
#include "tests/support/test_support.h"

namespace zpx::update {
namespace {

namespace fs = std::filesystem;
using zpx::testing::TempDir;
using zpx::testing::write_file;

constexpr uid_t kNobody = 65534;
constexpr uid_t kSomeoneElse = 12345;

void give(const fs::path& path, uid_t owner) {
  ASSERT_EQ(::lchown(path.c_str(), owner, owner), 0) << path;
}

struct BlockerRow {
  const char* name;
  std::function<void(const fs::path& program)> spoil;
  std::string reason;  // after the program folder's path; "ok": none
};

void PrintTo(const BlockerRow& row, std::ostream* out) { *out << row.name; }

class ReplaceBlockerTest : public ::testing::TestWithParam<BlockerRow> {};

// Asked as an ordinary user: the machine's tests run as root, for whom no mode is a bar.
TEST_P(ReplaceBlockerTest, NamesTheFirstPlaceThatCannotBeReplaced) {
  const TempDir scratch;
  fs::permissions(scratch.path(), fs::perms::others_exec, fs::perm_options::add);
  const fs::path program = scratch / "ZPX-env";
  write_file(program / "zpx-env", "program");
  write_file(program / "zpx-env-qt.so", "module");
  write_file(program / "config" / "roles.json", "{}");
  write_file(program / "scripts" / "_tolbrin.so", "module");
  give(scratch.path(), kNobody);
  for (const auto& entry : fs::recursive_directory_iterator(program)) give(entry.path(), kNobody);
  give(program, kNobody);
  GetParam().spoil(program);

  const testing::ProgramRun run = testing::run_program(
      "/usr/bin/setpriv",
      {"--reuid=65534", "--regid=65534", "--clear-groups", ZPX_REPLACE_PROBE, program.string()});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const std::string expected =
      GetParam().reason == "ok" ? "ok" : program.string() + GetParam().reason;
  EXPECT_EQ(run.out, expected + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Folders, ReplaceBlockerTest,
    ::testing::Values(
        BlockerRow{"all_of_its_user", [](const fs::path&) {}, "ok"},
        BlockerRow{"a_read_only_program_folder",
                   [](const fs::path& p) { fs::permissions(p, fs::perms(0555)); },
                   " is not writable: Permission denied"},
        BlockerRow{"a_read_only_subfolder",
                   [](const fs::path& p) { fs::permissions(p / "config", fs::perms(0555)); },
                   "/config is not writable: Permission denied"},
        BlockerRow{"a_subfolder_of_another_owner",
                   [](const fs::path& p) { give(p / "scripts", kSomeoneElse); },
                   "/scripts belongs to another user"},
        BlockerRow{"a_file_of_another_owner",
                   [](const fs::path& p) { give(p / "zpx-env-qt.so", kSomeoneElse); },
                   "/zpx-env-qt.so belongs to another user"},
        // A read-only file in a writable folder is renamed over like any other.
        BlockerRow{"a_read_only_file",
                   [](const fs::path& p) { fs::permissions(p / "zpx-env", fs::perms(0444)); },
                   "ok"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zpx::update
