/*
 * Checks the two steps that make an unpacked program ready to start: require_startable, which
 * throws for a file that cannot run here, and make_runnable, which adds missing execute modes. The
 * running test binary serves as the sample of a good program, and the bad ones are altered copies
 * of it or short made-up files. The last test joins both steps, with an extracted archive that is
 * refused first and accepted after make_runnable.
 */
#include "update/new_program.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "base/error.h"
#include "tests/support/test_support.h"
#include "tests/update/zip_fixture.h"
#include "update/package_extract.h"

namespace zpx::update {
namespace {

namespace fs = std::filesystem;
using zpx::testing::read_file;
using zpx::testing::TempDir;
using zpx::testing::write_file;

// On Linux this path leads to the running executable. It is read once and kept, as several rows
// copy it.
const std::string& this_program() {
  static const std::string bytes = read_file("/proc/self/exe");
  return bytes;
}

// This program with one byte changed.
std::string changed_at(std::size_t offset, char byte) {
  // Works on a copy, so the shared bytes stay intact. The offset must lie within the file, because
  // the index is not checked.
  std::string bytes = this_program();
  bytes[offset] = byte;
  return bytes;
}

struct StartRow {
  const char* name;
  // A maker instead of the bytes, so a row's content is built when its test runs.
  std::function<std::string()> bytes;
  fs::perms mode;
  std::string error;  // the beginning of the error text; empty: it can start
};

void PrintTo(const StartRow& row, std::ostream* out) { *out << row.name; }

class StartableTest : public ::testing::TestWithParam<StartRow> {};

TEST_P(StartableTest, OnlyAProgramOfThisSystemThatMayRun) {
  const TempDir scratch;
  const fs::path program = scratch / "zpx-env";
  write_file(program, GetParam().bytes());
  // Set after writing and replacing the whole mode, so the umask has no part in the result.
  fs::permissions(program, GetParam().mode);
  std::string error;
  // An accepted program leaves the text empty, so one comparison serves both outcomes. An
  // exception of a type not derived from Error would fail the test.
  try {
    require_startable(program);
  } catch (const Error& e) {
    error = e.what();
  }
  if (GetParam().error.empty()) {
    EXPECT_EQ(error, "");
  } else {
    EXPECT_EQ(error, GetParam().error + program.string());
  }
}

constexpr fs::perms kRunnable = fs::perms(0755);
constexpr fs::perms kPlain = fs::perms(0644);

// The altered copies change one byte of the ELF header: offset 18 is the low byte of e_machine,
// where 0xb7 is 183, and offset 4 is the class, where 1 means 32-bit. Both need a test binary that
// does not already hold that value.
INSTANTIATE_TEST_SUITE_P(
    Programs, StartableTest,
    ::testing::Values(
        StartRow{"this_systems_program", [] { return this_program(); }, kRunnable, ""},
        StartRow{"a_script", [] { return std::string("#!/bin/sh\nexit 0\n"); }, kRunnable, ""},
        StartRow{"without_execute_mode", [] { return this_program(); }, kPlain,
                 "the new program is not executable: "},
        // e_machine 183: AArch64.
        StartRow{"another_machine", [] { return changed_at(18, '\xb7'); }, kRunnable,
                 "the new program is not a program for this system: "},
        StartRow{"another_word_size", [] { return changed_at(4, '\x01'); }, kRunnable,
                 "the new program is not a program for this system: "},
        StartRow{"a_windows_program",
                 [] {
                   std::string pe(0x100, '\0');
                   pe.replace(0, 2, "MZ");
                   // The field at 0x3c holds the offset of the PE header, here 0x80, where the
                   // next line puts it.
                   pe[0x3c] = '\x80';
                   // The length is given because the text contains zero bytes, at which a plain C
                   // string would end.
                   pe.replace(0x80, 6, std::string("PE\0\0\x64\x86", 6));
                   return pe;
                 },
                 kRunnable, "the new program is not a program for this system: "},
        StartRow{"text", [] { return std::string("not a program"); }, kRunnable,
                 "the new program is not a program for this system: "},
        StartRow{"empty", [] { return std::string(); }, kRunnable,
                 "the new program is not a program for this system: "}),
    [](const auto& info) { return std::string(info.param.name); });

// The rows above run under the name Programs/StartableTest, so this plain test can share the suite
// name.
TEST(StartableTest, AFolderIsNoProgram) {
  const TempDir scratch;
  fs::create_directories(scratch / "zpx-env");
  // Folders normally carry execute bits, so a look at the mode alone would not refuse this one.
  EXPECT_THROW(require_startable(scratch / "zpx-env"), Error);
}

// What a ZIP tool on Windows writes: no Unix modes, so every file comes out as 0644.
TEST(MakeRunnableTest, GivesTheProgramAndItsModulesTheExecuteModeTheArchiveLacked) {
  const TempDir scratch;
  testing::write_zip(scratch / "unix.zip", {{"ZPX-env/zpx-env", this_program(), 0100755},
                                            {"ZPX-env/zpx-env-qt.so", "module", 0100755},
                                            {"ZPX-env/scripts/_tolbrin.so", "module", 0100755},
                                            {"ZPX-env/config/roles.json", "{}", 0100644}});
  testing::without_unix_modes(scratch / "unix.zip", scratch / "dos.zip");
  extract_package(scratch / "dos.zip", scratch / "x");
  const fs::path folder = scratch / "x" / "ZPX-env";
  // Makes sure that the file is there, so the refusal below is not caused by a missing file.
  ASSERT_NE(access((folder / "zpx-env").c_str(), F_OK), -1);
  EXPECT_THROW(require_startable(folder / "zpx-env"), Error) << "the archive gave modes after all";

  make_runnable(folder, "zpx-env");
  EXPECT_NO_THROW(require_startable(folder / "zpx-env"));
  // Execute for each class that may read, whatever the umask made of the rest.
  const auto mode = [&](const char* name) {
    return static_cast<unsigned>(fs::status(folder / name).permissions());
  };
  for (const char* name : {"zpx-env", "zpx-env-qt.so", "scripts/_tolbrin.so"}) {
    // Shifting the read bits right by two puts them on the execute bits of the same class. With
    // mode 0750, 0440 becomes 0110, which equals the execute bits.
    EXPECT_EQ(mode(name) & 0111u, (mode(name) & 0444u) >> 2) << name;
    // The comparison above would also hold for a file with neither read nor execute bits, so the
    // owner's bit is checked separately.
    EXPECT_NE(mode(name) & 0100u, 0u) << name;
  }
  EXPECT_EQ(mode("config/roles.json") & 0111u, 0u) << "data files stay data";
}

}  // namespace
}  // namespace zpx::update
