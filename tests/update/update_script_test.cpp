#include "update/update_script.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "tests/support/process.h"
#include "tests/support/test_support.h"

namespace zpx::update {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using zpx::testing::read_file;
using zpx::testing::TempDir;
using zpx::testing::tree_with_bytes;
using zpx::testing::write_file;

// ---- The cmd script.

// cmd reads the batch file in the console's code page and expands each %name% of a line before
// it runs it: the script is ASCII, and every value it takes from the launch is read late, as
// !name!, so that no %, ^, & or parenthesis of a path is ever read by cmd. Its only % is the
// number a subroutine is called with.
TEST(WindowsScriptTest, IsAsciiCrLfLinesThatReadEveryPathLate) {
  const std::string script = windows_update_script();
  ASSERT_FALSE(script.empty());
  EXPECT_TRUE(script.starts_with("@echo off\r\nsetlocal EnableDelayedExpansion\r\n"));
  for (std::size_t i = 0; i < script.size(); ++i) {
    EXPECT_LT(static_cast<unsigned char>(script[i]), 0x80) << "not ASCII at " << i;
    if (script[i] == '\n') {
      EXPECT_TRUE(i > 0 && script[i - 1] == '\r') << "a line feed without CR at " << i;
    }
    if (script[i] == '%') {
      EXPECT_EQ(script.substr(i, 2), "%1") << "a % read early at " << i;
    }
  }
  EXPECT_TRUE(script.ends_with("\r\n"));
  // What the launch puts in the environment, and nothing else of it.
  std::set<std::string> names;
  for (std::size_t at = script.find('!'); at != std::string::npos;) {
    const std::size_t end = script.find('!', at + 1);
    ASSERT_NE(end, std::string::npos) << "an odd ! at " << at;
    const std::string name = script.substr(at + 1, end - at - 1);
    if (name.starts_with("ZPX_UPDATE_")) names.insert(name);
    at = script.find('!', end + 1);
  }
  EXPECT_EQ(names, (std::set<std::string>{"ZPX_UPDATE_%1", "ZPX_UPDATE_APP", "ZPX_UPDATE_COUNT",
                                          "ZPX_UPDATE_EXE", "ZPX_UPDATE_NEW", "ZPX_UPDATE_WORK"}));
}

// ---- The POSIX script, run as the update runs it.

void change_owner(const fs::path& path, uid_t owner) {
  ASSERT_EQ(::lchown(path.c_str(), owner, owner), 0) << path;
}

void change_owner_of_tree(const fs::path& root, uid_t owner) {
  change_owner(root, owner);
  for (const auto& entry : fs::recursive_directory_iterator(root))
    change_owner(entry.path(), owner);
}

constexpr uid_t kNobody = 65534;
constexpr uid_t kSomeoneElse = 12345;

bool wait_for(const fs::path& file, std::chrono::seconds limit);

// A program folder, a package's new folder and the update folder with its script, with names
// that a shell would read if they were not quoted.
class PosixScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::permissions(scratch_.path(),
                    fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
    program_ = scratch_ / "app $HOME `id` \"q\" it's" / "ZPX-env";
    work_ = scratch_ / "zpx-update-abc $(x)";
    new_ = work_ / "extract" / "ZPX-env";
    write_program(program_, "old");
    write_file(program_ / "zpx-env-qt.so", "old module");
    write_file(program_ / "config" / "roles.json", "old roles");
    write_file(program_ / "scripts" / "_tolbrin.so", "old yaml");
    write_file(program_ / "user notes.txt", "the package does not hold this");
    write_program(new_, "new");
    write_file(new_ / "zpx-env-qt.so", "new module");
    write_file(new_ / "config" / "roles.json", "new roles");
    write_file(new_ / "config" / "it's $(new) `x`.json", "a new file");
    write_file(new_ / "scripts" / "_tolbrin.so", "new yaml");
    write_file(new_ / "40_Skills" / "a" / "SKILL.md", "a new folder");
    fs::create_directories(new_ / "empty");
  }

  // The program writes which one it is, and only once it has finished writing.
  void write_program(const fs::path& folder, const std::string& which) {
    const fs::path tmp = scratch_ / "marker.tmp";
    write_file(folder / "zpx-env", "#!/bin/sh\necho " + which + " > '" + tmp.string() +
                                       "' && mv '" + tmp.string() + "' '" + marker().string() +
                                       "'\n");
    fs::permissions(folder / "zpx-env", fs::perms::owner_all | fs::perms::group_read |
                                            fs::perms::group_exec | fs::perms::others_read |
                                            fs::perms::others_exec);
  }

  fs::path marker() const { return scratch_ / "marker"; }
  fs::path script() const { return work_ / "zpx-update.sh"; }

  // Writes the script as the update does and runs it to its end, as `user` when set.
  testing::ProgramRun run(std::optional<uid_t> user = std::nullopt) {
    write_file(script(), update_script(new_, program_, "zpx-env", work_));
    if (!user) return testing::run_program("/bin/sh", {script().string()});
    const std::string id = std::to_string(*user);
    return testing::run_program(
        "/usr/bin/setpriv",
        {"--reuid=" + id, "--regid=" + id, "--clear-groups", "/bin/sh", script().string()});
  }

  // What the started program wrote.
  std::string started() {
    if (!wait_for(marker(), std::chrono::seconds(10))) return "nothing started";
    return read_file(marker());
  }

  TempDir scratch_;
  fs::path program_, work_, new_;
};

bool has_temporary_names(const std::map<std::string, std::string>& files) {
  for (const auto& [name, bytes] : files) {
    if (name.find(".zpx-new") != std::string::npos || name.find(".zpx-old") != std::string::npos)
      return true;
  }
  return false;
}

TEST_F(PosixScriptTest, RenamesEachNewFileOverTheOldSoThatRunningCopiesKeepTheirs) {
  // A running copy holds the old module open; writing into it in place would change what it
  // reads (and, for a mapped library, crash it).
  std::ifstream held(program_ / "zpx-env-qt.so", std::ios::binary);
  struct stat before {};
  ASSERT_EQ(::stat((program_ / "zpx-env-qt.so").c_str(), &before), 0);
  std::map<std::string, std::string> expected = tree_with_bytes(new_);
  expected["user notes.txt"] = "the package does not hold this";

  const testing::ProgramRun run = this->run();
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(started(), "new\n");

  std::string old_bytes((std::istreambuf_iterator<char>(held)), std::istreambuf_iterator<char>());
  EXPECT_EQ(old_bytes, "old module") << "the old file was written into";
  struct stat after {};
  ASSERT_EQ(::stat((program_ / "zpx-env-qt.so").c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);

  EXPECT_EQ(tree_with_bytes(program_), expected);
  EXPECT_FALSE(fs::exists(work_)) << "the update folder is left";
  EXPECT_FALSE(fs::exists("pwned"));
}

struct FailureRow {
  const char* name;
  // Spoils the program folder after the setup.
  std::function<void(const fs::path& program, const fs::path& new_folder)> spoil;
  std::string reason;  // a part of the report
};

void PrintTo(const FailureRow& row, std::ostream* out) { *out << row.name; }

class FailedScriptTest : public PosixScriptTest,
                         public ::testing::WithParamInterface<FailureRow> {};

TEST_P(FailedScriptTest, PutsTheOldFilesBackStartsTheOldProgramAndReports) {
  GetParam().spoil(program_, new_);
  change_owner_of_tree(scratch_.path(), kNobody);
  if (fs::exists(program_ / "scripts" / "owner")) {
    change_owner(program_ / "scripts", kSomeoneElse);
  }
  if (fs::exists(program_ / "zz-last")) change_owner(program_ / "zz-last", kSomeoneElse);
  const std::map<std::string, std::string> before = tree_with_bytes(program_);

  const testing::ProgramRun run = this->run(kNobody);
  EXPECT_EQ(run.exit_status, 1) << run.err;
  EXPECT_EQ(started(), "old\n");
  const std::map<std::string, std::string> now = tree_with_bytes(program_);
  EXPECT_EQ(now, before);
  EXPECT_FALSE(has_temporary_names(now));
  ASSERT_TRUE(fs::exists(work_ / INSTALL_REPORT));
  const std::string report = read_file(work_ / INSTALL_REPORT);
  EXPECT_NE(report.find(GetParam().reason), std::string::npos) << report;
  EXPECT_FALSE(fs::exists(work_ / "extract"));
  EXPECT_FALSE(fs::exists(script()));
}

INSTANTIATE_TEST_SUITE_P(
    Folders, FailedScriptTest,
    ::testing::Values(FailureRow{"a_subfolder_of_another_owner",
                                 [](const fs::path& program, const fs::path&) {
                                   write_file(program / "scripts" / "owner",
                                              "someone else's folder");
                                 },
                                 "scripts/_tolbrin.so.zpx-new"},
                      FailureRow{"a_read_only_program_folder",
                                 [](const fs::path& program, const fs::path&) {
                                   fs::permissions(program, fs::perms::owner_write,
                                                   fs::perm_options::remove);
                                 },
                                 "Permission denied"},
                      // Found only once the files before it are in place: those go back.
                      FailureRow{"a_folder_where_the_package_has_a_file",
                                 [](const fs::path& program, const fs::path& new_folder) {
                                   write_file(program / "zz-last" / "inside", "a folder");
                                   write_file(new_folder / "zz-last", "a file");
                                 },
                                 "zz-last: a folder is in the way"},
                      // Its own hard link cannot be made: a file of another owner, found last.
                      FailureRow{"a_file_of_another_owner_found_last",
                                 [](const fs::path& program, const fs::path& new_folder) {
                                   write_file(program / "zz-last", "someone else's file");
                                   write_file(new_folder / "zz-last", "a file");
                                 },
                                 "zz-last"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The script run as it is started: detached, in its own session, inheriting nothing.

bool wait_for(const fs::path& file, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!fs::exists(file)) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(50ms);
  }
  // Written by `cat ... >` in one go; a moment for it to end.
  std::this_thread::sleep_for(100ms);
  return true;
}

TEST(LaunchUpdateScriptTest, CopiesOverTheProgramFolderAndStartsItWhateverThePathsHold) {
  const TempDir scratch;
  const std::string hostile = "a b 'q' \"d\" $(touch pwned) `touch pwned2` $HOME %x%";
  const fs::path new_folder = scratch / (hostile + " new") / "ZPX-env";
  const fs::path program = scratch / (hostile + " app") / "ZPX-env";
  const fs::path marker = scratch / "marker";
  const std::string executable = "zpx 'env' $x";
  // The new program reports its session, its descriptors and that it ran.
  write_file(new_folder / executable,
             "#!/bin/sh\n"
             "{ echo started; cut -d' ' -f6 /proc/$$/stat; ls /proc/self/fd; } > '" +
                 (scratch / "marker.tmp").string() + "'\nmv '" + (scratch / "marker.tmp").string() +
                 "' '" + marker.string() + "'\n");
  fs::permissions(new_folder / executable, fs::perms::owner_all);
  write_file(new_folder / "config/roles.json", "new roles");
  fs::create_directories(new_folder / "empty");
  write_file(program / executable, "old");
  write_file(program / "config/roles.json", "old roles");
  write_file(program / "kept.txt", "the package does not hold this");
  const fs::path script = scratch / "zpx-update.sh";
  write_file(script, update_script(new_folder, program, executable, scratch / "work"));

  // A descriptor that a careless start would hand on: the pipe's end stays open in the script
  // and its read end here would not see the end of the stream.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);  // without CLOEXEC on purpose
  const auto started = std::chrono::steady_clock::now();
  launch_update_script(script, {});
  EXPECT_LT(std::chrono::steady_clock::now() - started, 1s) << "it waited for the script";
  close(fds[1]);
  pollfd end_of_stream{fds[0], POLLIN, 0};
  ASSERT_EQ(poll(&end_of_stream, 1, 1000), 1) << "the script holds our descriptor";
  char byte;
  EXPECT_EQ(read(fds[0], &byte, 1), 0);
  close(fds[0]);

  ASSERT_TRUE(wait_for(marker, 15s)) << "the new program did not start";
  const std::vector<std::string> report = zpx::testing::lines_of(read_file(marker));
  ASSERT_GE(report.size(), 2u);
  EXPECT_EQ(report[0], "started");
  EXPECT_NE(std::stol(report[1]), static_cast<long>(getsid(0))) << "same session as the test";
  // 0, 1 and 2, and the one that ls opens to read the list: nothing of ours.
  for (std::size_t i = 2; i < report.size(); ++i) EXPECT_LE(std::stoi(report[i]), 3) << report[i];
  EXPECT_EQ(read_file(program / "config/roles.json"), "new roles");
  EXPECT_EQ(read_file(program / "kept.txt"), "the package does not hold this");
  EXPECT_TRUE(fs::is_directory(program / "empty"));
  EXPECT_FALSE(fs::exists("pwned") || fs::exists("pwned2") || fs::exists(scratch / "pwned"));
}

TEST(UpdateScriptTest, IsThePosixScriptHere) {
  EXPECT_EQ(update_script_name(), "zpx-update.sh");
  const TempDir scratch;
  write_file(scratch / "new" / "zpx-env", "new");
  write_file(scratch / "new" / "config" / "roles.json", "{}");
  write_file(scratch / "app" / "config" / "rules.json", "{}");
  const std::vector<ScriptEntry> entries = script_entries(scratch / "new", scratch / "app");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].relative, "config/roles.json");
  EXPECT_EQ(entries[1].relative, "zpx-env");
  EXPECT_EQ(update_script(scratch / "new", scratch / "app", "zpx-env", scratch / "w"),
            posix_update_script({(scratch / "new").string(), (scratch / "app").string(), "zpx-env",
                                 (scratch / "w").string()},
                                entries));
}

}  // namespace
}  // namespace zpx::update
