#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <functional>
#include <map>
#include <set>

#include "base/error.h"
#include "base/text.h"
#include "base/text_file.h"
#include "compiler/compile_env.h"
#include "compiler/write_env.h"
#include "tests/support/test_support.h"

namespace zpx::testing {
namespace {

namespace fs = std::filesystem;
using compiler::CompileResult;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

CompileResult result_of(const std::string& claude, const std::string& settings,
                        const std::string& setup) {
  CompileResult result;
  result.files = compiler::env_documents(claude, settings, setup);
  return result;
}

const CompileResult kFirst = result_of("# 첫 규칙\n\n- 하나\n", "{}\n", "# 첫 셋업\n\n");
const CompileResult kSecond = result_of("# 둘째 규칙\n", "{\n  \"a\": 1\n}\n", "# 둘째 셋업\n");
const CompileResult kThird = result_of("# 셋째\n", "{}\n", "# 셋째 셋업\n");

// These documents keep nothing of the user's: the source tree's catalogue, no one told.
std::vector<std::string> write_env(const fs::path& target, const CompileResult& result) {
  return compiler::write_env(target, result, {ZPX_SOURCE_DIR, built_yaml(), {}});
}

// Every file and folder under `dir`, relative, with forward slashes.
std::set<std::string> entries(const fs::path& dir) {
  // Directory iteration has no fixed order; the set makes two listings comparable. Folders count
  // as entries of their own, so .claude is listed beside .claude/settings.json.
  std::set<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    found.insert(fs::relative(entry.path(), dir).generic_string());
  }
  return found;
}

// A text as this platform's text files hold it.
std::string on_disk(const std::string& text) {
  return replace_all(text, "\n", platform_line_end());
}

// The error of `write`, which must fail.
std::string error_of(const std::function<void()>& write) {
  // Only Error is caught; an exception of another type passes through and fails the test.
  try {
    write();
  } catch (const Error& e) {
    return e.what();
  }
  ADD_FAILURE() << "no error";
  return {};
}

// No level of the target exists beforehand. The listing has no .bak file, as there was no old text
// to back up.
TEST(WriteEnv, CreatesANewNestedFolder) {
  TempDir dir;
  const fs::path target = dir / "new/nested/project";
  EXPECT_THAT(write_env(target, kFirst),
              ElementsAre("CLAUDE.md", ".claude/settings.json", "ZPX_SETUP.md"));
  EXPECT_EQ(entries(target), (std::set<std::string>{"CLAUDE.md", ".claude", ".claude/settings.json",
                                                    "ZPX_SETUP.md"}));
  EXPECT_EQ(read_file(target / "CLAUDE.md"), on_disk("# 첫 규칙\n\n- 하나\n"));
  EXPECT_EQ(read_file(target / ".claude" / "settings.json"), on_disk("{}\n"));
  EXPECT_EQ(read_file(target / "ZPX_SETUP.md"), on_disk("# 첫 셋업\n\n"));
}

TEST(WriteEnv, SecondWriteKeepsThePreviousTextsAsBackups) {
  TempDir dir;
  write_env(dir.path(), kFirst);
  // The returned names are those of the documents alone; the backups made on the way are not among
  // them.
  EXPECT_THAT(write_env(dir.path(), kSecond),
              ElementsAre("CLAUDE.md", ".claude/settings.json", "ZPX_SETUP.md"));
  EXPECT_EQ(
      entries(dir.path()),
      (std::set<std::string>{"CLAUDE.md", "CLAUDE.md.bak", ".claude", ".claude/settings.json",
                             ".claude/settings.json.bak", "ZPX_SETUP.md", "ZPX_SETUP.md.bak"}));
  EXPECT_EQ(read_file(dir / "CLAUDE.md"), on_disk("# 둘째 규칙\n"));
  EXPECT_EQ(read_file(dir / "CLAUDE.md.bak"), on_disk("# 첫 규칙\n\n- 하나\n"));
  EXPECT_EQ(read_file(dir / ".claude/settings.json"), on_disk("{\n  \"a\": 1\n}\n"));
  EXPECT_EQ(read_file(dir / ".claude/settings.json.bak"), on_disk("{}\n"));
  EXPECT_EQ(read_file(dir / "ZPX_SETUP.md"), on_disk("# 둘째 셋업\n"));
  EXPECT_EQ(read_file(dir / "ZPX_SETUP.md.bak"), on_disk("# 첫 셋업\n\n"));
}

TEST(WriteEnv, ThirdWriteReplacesTheBackups) {
  TempDir dir;
  write_env(dir.path(), kFirst);
  write_env(dir.path(), kSecond);
  write_env(dir.path(), kThird);
  // Three documents, three backups and the .claude folder make seven: a further run replaces each
  // backup and adds no second generation.
  EXPECT_EQ(entries(dir.path()).size(), 7u);
  EXPECT_EQ(read_file(dir / "CLAUDE.md.bak"), on_disk("# 둘째 규칙\n"));
  EXPECT_EQ(read_file(dir / ".claude/settings.json.bak"), on_disk("{\n  \"a\": 1\n}\n"));
  EXPECT_EQ(read_file(dir / "ZPX_SETUP.md.bak"), on_disk("# 둘째 셋업\n"));
}

// The backup is the old file: CR LF, a lone CR and a last line without its end stay as they were.
TEST(WriteEnv, BackupHoldsTheOldBytesExactly) {
  TempDir dir;
  write_file(dir / "CLAUDE.md", "옛 줄\r\n둘째\r셋째");
  // The text starts with a UTF-8 byte order mark, which the backup has to keep. The escape \xBF
  // ends at the g because g is no hex digit; a word starting with a to f would be read as part of
  // it.
  write_file(dir / "ZPX_SETUP.md", "\xEF\xBB\xBFguide\r\n\r\n");
  write_env(dir.path(), kFirst);
  EXPECT_EQ(read_file(dir / "CLAUDE.md.bak"), "옛 줄\r\n둘째\r셋째");
  EXPECT_EQ(read_file(dir / "ZPX_SETUP.md.bak"), "\xEF\xBB\xBFguide\r\n\r\n");
}

// A document of one name becomes its backup as it is, nothing copied; one that has another name
// too is copied, so that what is written through that name later leaves the backup alone.
TEST(WriteEnv, BackupIsTheOldFileUnlessItHasAnotherName) {
  TempDir dir;
  write_env(dir.path(), kFirst);
  fs::create_hard_link(dir / "ZPX_SETUP.md", dir / "mine.md");
#ifndef _WIN32
  struct stat old_claude {};
  ASSERT_EQ(::stat((dir / "CLAUDE.md").c_str(), &old_claude), 0);
#endif
  write_env(dir.path(), kSecond);
  EXPECT_EQ(read_file(dir / "ZPX_SETUP.md.bak"), on_disk("# 첫 셋업\n\n"));
  EXPECT_EQ(fs::hard_link_count(dir / "mine.md"), 1u);
  write_file(dir / "mine.md", "mine\n");
  EXPECT_EQ(read_file(dir / "ZPX_SETUP.md.bak"), on_disk("# 첫 셋업\n\n"));
  EXPECT_EQ(read_file(dir / "ZPX_SETUP.md"), on_disk("# 둘째 셋업\n"));
  EXPECT_EQ(read_file(dir / "CLAUDE.md.bak"), on_disk("# 첫 규칙\n\n- 하나\n"));
  EXPECT_EQ(fs::hard_link_count(dir / "CLAUDE.md.bak"), 1u);
#ifndef _WIN32
  struct stat backup {};
  ASSERT_EQ(::stat((dir / "CLAUDE.md.bak").c_str(), &backup), 0);
  EXPECT_EQ(backup.st_ino, old_claude.st_ino);
#endif
}

TEST(WriteEnv, TargetThatIsAFileFails) {
  TempDir dir;
  write_file(dir / "project", "a file");
  const std::string error = error_of([&] { write_env(dir / "project", kFirst); });
  // The error names the first document below the target, not the target itself.
  EXPECT_THAT(error, HasSubstr(path_text(dir / "project" / "CLAUDE.md") + ":"));
  EXPECT_EQ(entries(dir.path()), std::set<std::string>{"project"});
  EXPECT_EQ(read_file(dir / "project"), "a file");
}

// A file that cannot be handled stops the run before anything is replaced, wherever it comes
// among the documents, and no temporary or half-written file is left behind.
struct FailureCase {
  std::string name;
  // A path with a folder in it makes that folder: "CLAUDE.md/keep" puts a folder where the
  // document should go.
  std::vector<std::pair<std::string, std::string>> before;  // files made first
  std::string failing;                                      // the file the error names
  // The complete listing after the failed run, folders included; a name that is not in it fails
  // the case.
  std::set<std::string> after;
  std::vector<std::pair<std::string, std::string>> contents_after;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class WriteEnvFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(WriteEnvFailure, StopsAtTheFileAndNamesIt) {
  const FailureCase& c = GetParam();
  TempDir dir;
  for (const auto& [file, bytes] : c.before) write_file(dir / file, bytes);
  const std::string error = error_of([&] { write_env(dir.path(), kFirst); });
  // The colon closes the path, so an error about CLAUDE.md.bak does not pass for one about
  // CLAUDE.md.
  EXPECT_THAT(error, HasSubstr(path_text(dir / c.failing) + ":"));
  EXPECT_EQ(entries(dir.path()), c.after);
  for (const auto& [file, bytes] : c.contents_after) {
    EXPECT_EQ(read_file(dir / file), bytes) << file;
  }
}

// The obstacle sits at different points of the run. In later_document_is_not_utf8 the settings
// fail, and CLAUDE.md, which comes before them, must not appear. In last_backup_is_a_folder only
// the third document's backup is blocked, yet CLAUDE.md still holds "old" and has no .bak beside
// it. The bytes C3 28 are not UTF-8, since C3 needs a continuation byte after it and 28 is a plain
// "(".
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteEnvFailure,
    ::testing::Values(
        FailureCase{"document_is_a_folder",
                    {{"CLAUDE.md/keep", "k"}},
                    "CLAUDE.md",
                    {"CLAUDE.md", "CLAUDE.md/keep"},
                    {{"CLAUDE.md/keep", "k"}}},
        FailureCase{"document_is_not_utf8",
                    {{"CLAUDE.md", "old \xC3\x28 text"}},
                    "CLAUDE.md",
                    {"CLAUDE.md"},
                    {{"CLAUDE.md", "old \xC3\x28 text"}}},
        FailureCase{"backup_cannot_be_written",
                    {{"CLAUDE.md", "old\n"}, {"CLAUDE.md.bak/x", "b"}},
                    "CLAUDE.md.bak",
                    {"CLAUDE.md", "CLAUDE.md.bak", "CLAUDE.md.bak/x"},
                    {{"CLAUDE.md", "old\n"}, {"CLAUDE.md.bak/x", "b"}}},
        FailureCase{"later_document_is_not_utf8",
                    {{".claude/settings.json", "\xFF"}},
                    ".claude/settings.json",
                    {".claude", ".claude/settings.json"},
                    {{".claude/settings.json", "\xFF"}}},
        FailureCase{
            "last_backup_is_a_folder",
            {{"CLAUDE.md", "old\n"}, {"ZPX_SETUP.md", "guide\n"}, {"ZPX_SETUP.md.bak/x", "b"}},
            "ZPX_SETUP.md.bak",
            {"CLAUDE.md", "ZPX_SETUP.md", "ZPX_SETUP.md.bak", "ZPX_SETUP.md.bak/x"},
            {{"CLAUDE.md", "old\n"}, {"ZPX_SETUP.md", "guide\n"}}},
        FailureCase{"claude_folder_is_a_file",
                    {{".claude", "not a folder"}},
                    ".claude/settings.json",
                    {".claude"},
                    {{".claude", "not a folder"}}}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// Refuses the rename numbered `refused` (from 0) and, when `and_after`, every later one: the
// system refusing to replace a file after others were replaced.
class RefusingSystem : public compiler::WriteSystem {
 public:
  RefusingSystem(std::size_t refused, bool and_after) : refused_(refused), and_after_(and_after) {}

  std::error_code rename(const FolderHandle& folder, const fs::path& from,
                         const fs::path& to) override {
    const std::size_t call = calls_++;
    if (call == refused_ || (and_after_ && call > refused_)) {
      return std::make_error_code(std::errc::operation_not_permitted);
    }
    return WriteSystem::rename(folder, from, to);
  }

 private:
  std::size_t refused_;
  bool and_after_;
  std::size_t calls_ = 0;
};

struct RefusedCase {
  std::string name;
  std::size_t written_before;  // 0: an empty folder, 2: all three documents with backups
  std::size_t refused;         // the rename refused; the renames go backup, document, ...
  bool and_after;              // putting back is refused as well
  std::string told;            // after "<the refused file>: cannot be written (...)"
  std::string refused_file;
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class WriteEnvRefusedRename : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(WriteEnvRefusedRename, PutsBackWhatWasReplacedOrSaysWhatWasNot) {
  const RefusedCase& c = GetParam();
  TempDir dir;
  const fs::path target = dir / "p";
  fs::create_directories(target);
  if (c.written_before > 0) write_env(target, kFirst);
  if (c.written_before > 1) write_env(target, kSecond);
  const std::map<std::string, std::string> before = tree_contents(target);
  RefusingSystem system(c.refused, c.and_after);
  const std::string error = error_of([&] {
    compiler::write_env(target, kThird, {ZPX_SOURCE_DIR, built_yaml(), {}}, system);
  });
  EXPECT_EQ(error, path_text(target / utf8_path(c.refused_file)) +
                       ": cannot be written (Operation not permitted)" + c.told);
  if (!c.and_after) {
    EXPECT_EQ(tree_contents(target), before);
  } else {
    EXPECT_EQ(read_file(target / "CLAUDE.md"), on_disk("# 셋째\n"));
    EXPECT_EQ(read_file(target / "ZPX_SETUP.md"), before.at("ZPX_SETUP.md"));
  }
  for (const auto& [name, bytes] : tree_contents(target)) {
    EXPECT_THAT(name, Not(HasSubstr(".tmp"))) << "a staged file was left";
  }
}

const std::string kPutBack =
    "; the files already replaced were put back, so no document was replaced";

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteEnvRefusedRename,
    ::testing::Values(
        RefusedCase{"first_rename", 2, 0, false, "; no document was replaced", "CLAUDE.md.bak"},
        RefusedCase{"after_two_documents", 2, 4, false, kPutBack, "ZPX_SETUP.md.bak"},
        RefusedCase{"last_rename", 2, 5, false, kPutBack, "ZPX_SETUP.md"},
        RefusedCase{"first_write_after_one_document", 0, 1, false, kPutBack,
                    ".claude/settings.json"},
        RefusedCase{"putting_back_refused_too", 2, 4, true,
                    "; replaced: CLAUDE.md, .claude/settings.json; not replaced: ZPX_SETUP.md",
                    "ZPX_SETUP.md.bak"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

}  // namespace
}  // namespace zpx::testing
