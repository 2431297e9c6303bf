// Faults while writing: a clear message naming the file, status 1, and no document left
// half-written — each file has its old text with its backup, or its new text.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/process.h"
#include "tests/support/test_support.h"

namespace zpx {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using zpx::testing::ProgramOptions;
using zpx::testing::ProgramRun;
using zpx::testing::read_file;
using zpx::testing::run_program;
using zpx::testing::TempDir;
using zpx::testing::write_file;

const std::filesystem::path kProgram = std::filesystem::path(ZPX_PACKAGE_DIR) / "zpx-env";

class FaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(dir / "CLAUDE.md", "old rules\n");
    write_file(dir / ".claude/settings.json", "{}\n");
    write_file(dir / "ZPX_SETUP.md", "old guide\n");
  }

  zpx::testing::ProgramRun write(zpx::testing::ProgramOptions options = {}) {
    options.env["LANG"] = "ko_KR.UTF-8";
    return zpx::testing::run_program(kProgram, {"--headless", "--target", dir.path().string()},
                                     options);
  }

  std::vector<std::string> leftovers() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
      const std::string name = entry.path().filename().string();
      if (name.find(".tmp") != std::string::npos) names.push_back(name);
    }
    return names;
  }

  TempDir dir;
};

// Every new text and backup is on disk before the first takes its place, so a full disk
// leaves every file as it was and the message says so.
TEST_F(FaultTest, AFullDiskMidWriteReplacesNothing) {
  zpx::testing::ProgramOptions options;
  options.file_size_limit = 2000;  // the backups fit, the new rules document does not
  const auto run = write(options);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_THAT(run.err, HasSubstr("CLAUDE.md: cannot be written ("));
  EXPECT_THAT(run.err, HasSubstr("; nothing was replaced\n"));
  EXPECT_THAT(run.out, Not(HasSubstr("작성:")));
  EXPECT_EQ(read_file(dir / "CLAUDE.md"), "old rules\n");
  EXPECT_EQ(read_file(dir / ".claude/settings.json"), "{}\n");
  EXPECT_EQ(read_file(dir / "ZPX_SETUP.md"), "old guide\n");
  for (const char* name : {"CLAUDE.md.bak", ".claude/settings.json.bak", "ZPX_SETUP.md.bak"}) {
    EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
  }
  EXPECT_THAT(leftovers(), ::testing::IsEmpty());
}

TEST_F(FaultTest, ADocumentThatIsAFolderStopsBeforeAnythingIsReplaced) {
  std::filesystem::remove(dir / "CLAUDE.md");
  std::filesystem::create_directories(dir / "CLAUDE.md");
  const auto run = write();
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_THAT(run.err, HasSubstr("CLAUDE.md: is a folder"));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "CLAUDE.md"));
  EXPECT_FALSE(std::filesystem::exists(dir / "CLAUDE.md.bak"));
  EXPECT_EQ(read_file(dir / ".claude/settings.json"), "{}\n");
}

TEST_F(FaultTest, ADocumentThatIsNotUtf8IsKeptAsItIsAndSoAreTheOthers) {
  write_file(dir / ".claude/settings.json", "{\"x\": \"\xFF\xFE\"}\n");
  const auto run = write();
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_THAT(run.err, HasSubstr("settings.json: not valid UTF-8 text (line 1"));
  EXPECT_EQ(read_file(dir / ".claude/settings.json"), "{\"x\": \"\xFF\xFE\"}\n");
  EXPECT_FALSE(std::filesystem::exists(dir / ".claude/settings.json.bak"));
  // The document before it is checked and kept too: a refused run changes nothing.
  EXPECT_FALSE(std::filesystem::exists(dir / "CLAUDE.md.bak"));
  EXPECT_EQ(read_file(dir / "CLAUDE.md"), "old rules\n");
  EXPECT_EQ(read_file(dir / "ZPX_SETUP.md"), "old guide\n");
}

TEST_F(FaultTest, ABackupThatCannotBeWrittenLeavesTheDocumentAlone) {
  std::filesystem::create_directories(dir / "ZPX_SETUP.md.bak/inside");
  const auto run = write();
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_THAT(run.err, HasSubstr("ZPX_SETUP.md.bak"));
  EXPECT_EQ(read_file(dir / "ZPX_SETUP.md"), "old guide\n");
  EXPECT_THAT(leftovers(), ::testing::IsEmpty());
}

// The user "nobody": who runs the program when the test runs as root, so that file permissions
// bind it as they bind any user.
constexpr uid_t kNobody = 65534;

// `zpx-env --headless --target <dir>`, killed once `limit` has passed (a run that blocks on
// what it finds must fail the test, not hang it); as nobody when `unprivileged` and root.
ProgramRun write_bounded(const std::filesystem::path& dir, bool unprivileged = false,
                         std::chrono::seconds limit = std::chrono::seconds(20)) {
  ProgramOptions options;
  options.env["LANG"] = "ko_KR.UTF-8";
  options.time_limit = limit;
  if (unprivileged && geteuid() == 0) options.user = {{kNobody, kNobody}};
  return run_program(kProgram, {"--headless", "--target", dir.string()}, options);
}

struct FileMode {
  unsigned mode;
  uid_t owner;
  gid_t group;
};

FileMode mode_of(const std::filesystem::path& path) {
  struct stat facts {};
  EXPECT_EQ(lstat(path.c_str(), &facts), 0) << path;
  return FileMode{static_cast<unsigned>(facts.st_mode & 07777), facts.st_uid, facts.st_gid};
}

mode_t current_umask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

TEST_F(FaultTest, ReplacedDocumentsAndTheirBackupsKeepTheModeAndOwnerOfTheFileBefore) {
  chmod((dir / ".claude/settings.json").c_str(), 0600);
  chmod((dir / "CLAUDE.md").c_str(), 0640);
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown((dir / "CLAUDE.md").c_str(), 1234, 4321), 0);
  }
  std::filesystem::remove(dir / "ZPX_SETUP.md");
  const ProgramRun run = write_bounded(dir.path());
  ASSERT_EQ(run.exit_status, 0) << run.err;
  for (const char* name : {".claude/settings.json", ".claude/settings.json.bak"}) {
    EXPECT_EQ(mode_of(dir / name).mode, 0600u) << name;
  }
  for (const char* name : {"CLAUDE.md", "CLAUDE.md.bak"}) {
    EXPECT_EQ(mode_of(dir / name).mode, 0640u) << name;
    if (root) {
      EXPECT_EQ(mode_of(dir / name).owner, 1234u) << name;
      EXPECT_EQ(mode_of(dir / name).group, 4321u) << name;
    }
  }
  // Without a file before it, a document takes the default.
  EXPECT_EQ(mode_of(dir / "ZPX_SETUP.md").mode, 0666u & ~static_cast<unsigned>(current_umask()));
  EXPECT_EQ(read_file(dir / ".claude/settings.json.bak"), "{}\n");
}

// What the system gives a new file (the umask, a set-group-id folder's group) is no part of
// what a replaced document ends with: its mode and owner are those of the file before.
struct GivenRow {
  const char* name;
  mode_t umask;
  bool setgid_folder;
  unsigned mode;
};

class GivenBySystemTest : public FaultTest, public ::testing::WithParamInterface<GivenRow> {};

TEST_P(GivenBySystemTest, ADocumentEndsWithTheModeAndOwnerOfTheFileBefore) {
  const GivenRow& row = GetParam();
  const bool root = geteuid() == 0;
  if (row.setgid_folder) {
    if (!root) GTEST_SKIP() << "giving a file another group needs root";
    ASSERT_EQ(chown(dir.path().c_str(), 0, 4000), 0);
    ASSERT_EQ(chmod(dir.path().c_str(), 02775), 0);
  }
  ASSERT_EQ(chmod((dir / "CLAUDE.md").c_str(), row.mode), 0);
  if (root) {
    ASSERT_EQ(chown((dir / "CLAUDE.md").c_str(), 1234, 4321), 0);
  }
  const FileMode before = mode_of(dir / "CLAUDE.md");
  const mode_t previous = umask(row.umask);
  const ProgramRun run = write_bounded(dir.path());
  umask(previous);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  for (const char* name : {"CLAUDE.md", "CLAUDE.md.bak"}) {
    const FileMode after = mode_of(dir / name);
    EXPECT_EQ(after.mode, before.mode) << name;
    EXPECT_EQ(after.owner, before.owner) << name;
    EXPECT_EQ(after.group, before.group) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GivenBySystemTest,
    ::testing::Values(GivenRow{"umask_077_under_a_readable_file", 077, false, 0644},
                      GivenRow{"no_umask_under_a_private_file", 0, false, 0600},
                      GivenRow{"umask_002_under_a_group_file", 002, false, 0660},
                      GivenRow{"setgid_folder_of_another_group", 022, true, 0640}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FaultTest, ADocumentTheUserCannotWriteIsNotReplacedAndTheRunStopsThere) {
  chmod((dir / "CLAUDE.md").c_str(), 0444);
  if (geteuid() == 0) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
      ASSERT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0);
    }
    ASSERT_EQ(chown(dir.path().c_str(), kNobody, kNobody), 0);
  }
  const ProgramRun run = write_bounded(dir.path(), true);
  EXPECT_EQ(run.exit_status, 1) << run.err;
  EXPECT_THAT(run.err, HasSubstr("CLAUDE.md: cannot be written (Permission denied)"));
  EXPECT_THAT(run.out, Not(HasSubstr("작성:")));
  EXPECT_EQ(read_file(dir / "CLAUDE.md"), "old rules\n");
  EXPECT_EQ(mode_of(dir / "CLAUDE.md").mode, 0444u);
  EXPECT_FALSE(std::filesystem::exists(dir / "CLAUDE.md.bak"));
  EXPECT_EQ(read_file(dir / ".claude/settings.json"), "{}\n");
  EXPECT_FALSE(std::filesystem::exists(dir / ".claude/settings.json.bak"));
}

// Something at a document's place that the run must neither read nor replace; each is set up
// at the first document, so nothing at all may be written.
struct RefusalCase {
  const char* name;
  std::function<void(const std::filesystem::path& dir, const std::filesystem::path& outside)> plant;
  const char* message;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class RefusalTest : public FaultTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTest, StopsWithAMessageNamingTheFileAndWritesNothing) {
  TempDir outside;
  write_file(outside / "settings.json", "global settings\n");
  write_file(outside / "notes.md", "outside notes\n");
  GetParam().plant(dir.path(), outside.path());
  const ProgramRun run = write_bounded(dir.path(), false, std::chrono::seconds(20));
  ASSERT_TRUE(run.ended) << "the run blocked";
  EXPECT_EQ(run.exit_status, 1) << run.err;
  EXPECT_THAT(run.err, HasSubstr(GetParam().message));
  EXPECT_THAT(run.out, Not(HasSubstr("작성:")));
  for (const char* name : {"CLAUDE.md.bak", ".claude/settings.json.bak", "ZPX_SETUP.md.bak"}) {
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir / name))) << name;
  }
  EXPECT_EQ(read_file(dir / "ZPX_SETUP.md"), "old guide\n");
  EXPECT_EQ(read_file(outside / "settings.json"), "global settings\n");
  EXPECT_EQ(read_file(outside / "notes.md"), "outside notes\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outside.path()),
                          std::filesystem::directory_iterator()),
            2);
}

void replace_with_fifo(const std::filesystem::path& path) {
  std::filesystem::remove(path);
  ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
}

void replace_with_link(const std::filesystem::path& path, const std::filesystem::path& to) {
  std::filesystem::remove_all(path);
  std::filesystem::create_symlink(to, path);
}

INSTANTIATE_TEST_SUITE_P(
    Places, RefusalTest,
    ::testing::Values(
        RefusalCase{"fifo",
                    [](const auto& dir, const auto&) { replace_with_fifo(dir / "CLAUDE.md"); },
                    "CLAUDE.md: is a named pipe (FIFO), not a regular file"},
        RefusalCase{"link_to_a_fifo_inside",
                    [](const auto& dir, const auto&) {
                      replace_with_fifo(dir / "pipe");
                      replace_with_link(dir / "CLAUDE.md", "pipe");
                    },
                    "CLAUDE.md: is a link to a named pipe (FIFO), not a regular file"},
        RefusalCase{
            "link_to_dev_zero",
            [](const auto& dir, const auto&) { replace_with_link(dir / "CLAUDE.md", "/dev/zero"); },
            "CLAUDE.md: is a link to /dev/zero, outside the target folder"},
        RefusalCase{"larger_than_16_mib",
                    [](const auto& dir, const auto&) {
                      write_file(dir / "CLAUDE.md", std::string((16u << 20) + 1, 'x'));
                    },
                    "CLAUDE.md: is larger than 16 MiB"},
        RefusalCase{"claude_folder_is_a_link",
                    [](const auto& dir, const auto& outside) {
                      replace_with_link(dir / ".claude", outside);
                    },
                    ".claude: is a link; the documents are written only inside the target folder"},
        RefusalCase{"claude_folder_is_a_link_inside",
                    [](const auto& dir, const auto&) {
                      std::filesystem::create_directories(dir / "config");
                      replace_with_link(dir / ".claude", "config");
                    },
                    ".claude: is a link"},
        RefusalCase{"document_is_a_link_outside",
                    [](const auto& dir, const auto& outside) {
                      replace_with_link(dir / "CLAUDE.md", outside / "notes.md");
                    },
                    "notes.md, outside the target folder"},
        RefusalCase{"later_document_is_a_link_outside",
                    [](const auto& dir, const auto& outside) {
                      replace_with_link(dir / ".claude/settings.json", outside / "settings.json");
                    },
                    "settings.json, outside the target folder"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each fault is put at a document after the first, so that a run checking as it goes would
// already have replaced the first and rewritten its backup.
struct LastDocumentFault {
  const char* name;
  std::function<void(const std::filesystem::path& dir)> plant;
  const char* message;
  bool as_nobody = false;
};

void PrintTo(const LastDocumentFault& c, std::ostream* out) { *out << c.name; }

// Every entry under `dir` with its kind, size, bytes and modification time.
std::map<std::string, std::string> snapshot(const std::filesystem::path& dir) {
  std::map<std::string, std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    std::string facts = std::to_string(static_cast<int>(entry.symlink_status().type()));
    if (entry.symlink_status().type() == std::filesystem::file_type::regular) {
      facts += " " + std::to_string(entry.last_write_time().time_since_epoch().count());
      if (entry.file_size() < 4096) facts += " " + read_file(entry.path());
    }
    found[std::filesystem::relative(entry.path(), dir).generic_string()] = facts;
  }
  return found;
}

class LastDocumentFaultTest : public FaultTest,
                              public ::testing::WithParamInterface<LastDocumentFault> {};

TEST_P(LastDocumentFaultTest, IsFoundBeforeAnythingIsReplaced) {
  // Backups of an earlier run, which a refused run must not rewrite either.
  write_file(dir / "CLAUDE.md.bak", "older rules\r\n");
  write_file(dir / ".claude/settings.json.bak", "{\"older\": 1}\n");
  GetParam().plant(dir.path());
  if (GetParam().as_nobody && geteuid() == 0) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
      ASSERT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0);
    }
    ASSERT_EQ(chown(dir.path().c_str(), kNobody, kNobody), 0);
  }
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
    if (entry.symlink_status().type() == std::filesystem::file_type::regular) {
      std::filesystem::last_write_time(
          entry.path(), std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    }
  }
  const auto before = snapshot(dir.path());
  const ProgramRun run = write_bounded(dir.path(), GetParam().as_nobody);
  ASSERT_TRUE(run.ended) << "the run blocked";
  EXPECT_EQ(run.exit_status, 1) << run.err;
  EXPECT_THAT(run.err, HasSubstr(GetParam().message));
  EXPECT_THAT(run.out, Not(HasSubstr("작성:")));
  EXPECT_EQ(snapshot(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LastDocumentFaultTest,
    ::testing::Values(
        LastDocumentFault{
            "not_utf8", [](const auto& dir) { write_file(dir / "ZPX_SETUP.md", "old \xC3\x28\n"); },
            "ZPX_SETUP.md: not valid UTF-8 text (line 1, column 5)"},
        LastDocumentFault{"fifo", [](const auto& dir) { replace_with_fifo(dir / "ZPX_SETUP.md"); },
                          "ZPX_SETUP.md: is a named pipe (FIFO), not a regular file"},
        LastDocumentFault{"larger_than_16_mib",
                          [](const auto& dir) {
                            write_file(dir / "ZPX_SETUP.md", std::string((16u << 20) + 1, 'x'));
                          },
                          "ZPX_SETUP.md: is larger than 16 MiB"},
        LastDocumentFault{"read_only",
                          [](const auto& dir) { chmod((dir / "ZPX_SETUP.md").c_str(), 0444); },
                          "ZPX_SETUP.md: cannot be written (Permission denied)", true},
        // Kept members written out in the program's layout grow a compact file past what the
        // program reads: such settings are not written, so the next run can still read them.
        LastDocumentFault{"settings_would_outgrow_what_the_program_reads",
                          [](const auto& dir) {
                            // Deep in nested lists each element of two bytes takes a line of
                            // over a hundred: 300 KB that would be written as 17 MiB.
                            std::string big = "{\"x\":" + std::string(60, '[') + "1";
                            for (int i = 0; i < 140'000; ++i) big += ",1";
                            write_file(dir / ".claude/settings.json",
                                       big + std::string(60, ']') + "}");
                          },
                          "settings.json: would be "},
        LastDocumentFault{"claude_folder_takes_no_new_files",
                          [](const auto& dir) { chmod((dir / ".claude").c_str(), 0555); },
                          "settings.json.bak: cannot be written (cannot create a temporary file",
                          true},
        LastDocumentFault{"backup_is_a_folder",
                          [](const auto& dir) {
                            std::filesystem::create_directories(dir / "ZPX_SETUP.md.bak/inside");
                          },
                          "ZPX_SETUP.md.bak: is a folder, so ZPX_SETUP.md cannot be backed up"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FaultTest, ALinkToAFileInsideTheTargetIsReplacedByAFile) {
  write_file(dir / "docs/rules.md", "linked rules\n");
  std::filesystem::remove(dir / "CLAUDE.md");
  std::filesystem::create_symlink("docs/rules.md", dir / "CLAUDE.md");
  const ProgramRun run = write_bounded(dir.path());
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_FALSE(std::filesystem::is_symlink(dir / "CLAUDE.md"));
  EXPECT_THAT(read_file(dir / "CLAUDE.md"), ::testing::StartsWith("# CLAUDE.md — MyProject\n"));
  EXPECT_EQ(read_file(dir / "CLAUDE.md.bak"), "linked rules\n");
  EXPECT_EQ(read_file(dir / "docs/rules.md"), "linked rules\n");
}

}  // namespace
}  // namespace zpx
