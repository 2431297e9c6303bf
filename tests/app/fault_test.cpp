// Faults while writing: a clear message naming the file, status 1, and no document left
// half-written — each file has its old text with its backup, or its new text.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/process.h"
#include "tests/support/test_support.h"

namespace zpx {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using zpx::testing::read_file;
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

TEST_F(FaultTest, AFullDiskMidWriteLeavesTheOldDocumentAndItsBackup) {
  zpx::testing::ProgramOptions options;
  options.file_size_limit = 2000;  // the backups fit, the new rules document does not
  const auto run = write(options);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_THAT(run.err, HasSubstr("CLAUDE.md"));
  EXPECT_THAT(run.out, Not(HasSubstr("작성:")));
  EXPECT_EQ(read_file(dir / "CLAUDE.md"), "old rules\n");
  EXPECT_EQ(read_file(dir / "CLAUDE.md.bak"), "old rules\n");
  // Writing stops at the first failure: the later files are untouched, without backups.
  EXPECT_EQ(read_file(dir / "ZPX_SETUP.md"), "old guide\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "ZPX_SETUP.md.bak"));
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

TEST_F(FaultTest, ADocumentThatIsNotUtf8IsKeptAsItIs) {
  write_file(dir / ".claude/settings.json", "{\"x\": \"\xFF\xFE\"}\n");
  const auto run = write();
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_THAT(run.err, HasSubstr("settings.json: not valid UTF-8 text (line 1"));
  EXPECT_EQ(read_file(dir / ".claude/settings.json"), "{\"x\": \"\xFF\xFE\"}\n");
  EXPECT_FALSE(std::filesystem::exists(dir / ".claude/settings.json.bak"));
  // The document before it was handled completely: new text, old text in its backup.
  EXPECT_EQ(read_file(dir / "CLAUDE.md.bak"), "old rules\n");
  EXPECT_THAT(read_file(dir / "CLAUDE.md"), ::testing::StartsWith("# CLAUDE.md — MyProject\n"));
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

}  // namespace
}  // namespace zpx
