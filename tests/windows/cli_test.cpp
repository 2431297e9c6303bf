// The packaged Windows program as a user's scripts see it: zpx-env.exe started with wide
// arguments, its output, its files and their line ends.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <regex>
#include <set>

#include "base/text_file.h"
#include "tests/support/example_profiles.h"
#include "tests/support/process.h"
#include "tests/support/test_support.h"
#include "tests/support/usage_errors.h"

namespace zpx {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using zpx::testing::ExampleRow;
using zpx::testing::files_under;
using zpx::testing::ProgramRun;
using zpx::testing::read_file;
using zpx::testing::TempDir;
using zpx::testing::UsageCase;

const fs::path kPackaged = ZPX_PACKAGE_DIR;
const fs::path kExamples = fs::path(ZPX_SOURCE_DIR) / "docs" / "examples";

ProgramRun zpx_env(const std::vector<std::string>& args,
                   const fs::path& program = kPackaged / "zpx-env.exe",
                   zpx::testing::ProgramOptions options = {}) {
  if (!options.env.count("LANG")) options.env["LANG"] = "ko_KR.UTF-8";
  options.env["LC_ALL"] = std::nullopt;
  return zpx::testing::run_program(program, args, options);
}

std::string lf_to_crlf(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Every line ends with CR LF, and no CR or LF stands anywhere else.
bool has_crlf_lines_only(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return false;
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
  }
  return true;
}

// The output's lines without their CR LF; a test fails when any line ends otherwise.
std::vector<std::string> lines_of(const std::string& text) {
  EXPECT_TRUE(has_crlf_lines_only(text)) << "not CR LF throughout: " << text;
  EXPECT_TRUE(text.empty() || text.ends_with("\r\n")) << "no line break at the end";
  std::string lf = text;
  lf.erase(std::remove(lf.begin(), lf.end(), '\r'), lf.end());
  return zpx::testing::lines_of(lf);
}

// The domain of each role line, after checking the summary line above them.
std::vector<std::string> role_domains(const std::string& out, int* rules = nullptr) {
  const std::vector<std::string> lines = lines_of(out);
  std::vector<std::string> domains;
  static const std::regex head("직종 (\\d+)개 · 규칙 (\\d+)개");
  static const std::regex role("  \\S+ \\S.* \\((common|game|web|app|cross)\\) — (\\d+)스킬");
  std::smatch m;
  if (lines.empty() || !std::regex_match(lines[0], m, head)) {
    ADD_FAILURE() << "no summary line: " << out;
    return domains;
  }
  if (rules != nullptr) *rules = std::stoi(m[2]);
  const std::size_t roles = std::stoul(m[1]);
  for (std::size_t i = 1; i < lines.size() && std::regex_match(lines[i], m, role); ++i) {
    domains.push_back(m[1]);
  }
  EXPECT_EQ(domains.size(), roles) << out;
  return domains;
}

long count_of(const std::vector<std::string>& domains, const std::string& domain) {
  return std::count(domains.begin(), domains.end(), domain);
}

const std::set<std::string> kDocuments = {".claude/settings.json", "CLAUDE.md", "ZPX_SETUP.md"};

struct FlagsCase {
  const char* name;
  std::vector<std::string> args;
  const char* domain;  // the platform's own roles
  long cross;          // the cross roles the flags call for
};

void PrintTo(const FlagsCase& c, std::ostream* out) { *out << c.name; }

class FlagsTest : public ::testing::TestWithParam<FlagsCase> {};

TEST_P(FlagsTest, BringThePlatformsRolesAndTheirCrossRoles) {
  std::vector<std::string> args = {"--headless"};
  args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
  const ProgramRun run = zpx_env(args);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::vector<std::string> domains = role_domains(run.out);
  EXPECT_GT(count_of(domains, GetParam().domain), 0) << run.out;
  EXPECT_EQ(count_of(domains, "cross"), GetParam().cross) << run.out;
  for (const char* other : {"game", "web", "app"}) {
    if (std::string(other) != GetParam().domain) {
      EXPECT_EQ(count_of(domains, other), 0) << other;
    }
  }
  EXPECT_EQ(lines_of(run.out).size(), domains.size() + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, FlagsTest,
    ::testing::Values(
        FlagsCase{"defaults", {}, "game", 4},
        FlagsCase{"every_flag",
                  {"--platform", "web", "--monetized", "--accounts", "--backend", "--multiplayer"},
                  "web",
                  9},
        FlagsCase{"multiplayer", {"--multiplayer"}, "game", 6},
        FlagsCase{"monetized", {"--monetized"}, "game", 9},
        FlagsCase{"backend", {"--backend"}, "game", 7},
        FlagsCase{"app_with_accounts", {"--platform=app", "--accounts"}, "app", 8},
        FlagsCase{"no_coverage_without_describe", {"--no-coverage", "--name", "X"}, "game", 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CliTest, PrefixesAndEqualsSignsMeanTheFullOptions) {
  const ProgramRun full =
      zpx_env({"--headless", "--platform", "app", "--backend", "--name", "Diary"});
  const ProgramRun short_forms = zpx_env({"--head", "--plat=app", "--back", "--na=Diary"});
  EXPECT_EQ(full.exit_status, 0);
  EXPECT_EQ(short_forms.exit_status, 0);
  EXPECT_EQ(short_forms.out, full.out);
}

TEST(CliTest, ANestedHangulTargetWithSpacesIsWrittenAndPrintedThenASecondRunKeepsBackups) {
  TempDir dir;
  const std::string target = path_text(dir.path() / utf8_path("새 프로젝트/안쪽 폴더/게임 하나"));
  const fs::path folder = utf8_path(target);
  const ProgramRun first = zpx_env({"--headless", "--name", "첫째", "--target", target});
  ASSERT_EQ(first.exit_status, 0) << first.err;
  const std::vector<std::string> lines = lines_of(first.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "작성: CLAUDE.md, .claude/settings.json, ZPX_SETUP.md → " + target);
  ASSERT_EQ(files_under(folder), kDocuments);
  const std::string claude_first = read_file(folder / "CLAUDE.md");
  const std::string settings_first = read_file(folder / ".claude" / "settings.json");
  const std::string setup_first = read_file(folder / "ZPX_SETUP.md");
  EXPECT_THAT(claude_first, StartsWith("# CLAUDE.md — 첫째\r\n\r\n"));
  EXPECT_THAT(settings_first, StartsWith("{\r\n  \"permissions\": {\r\n    \"deny\": [\r\n"));
  EXPECT_THAT(setup_first, StartsWith("# 첫째 — ZPX 환경 셋업 (game)\r\n"));
  for (const std::string* text : {&claude_first, &settings_first, &setup_first}) {
    EXPECT_TRUE(has_crlf_lines_only(*text));
  }

  const ProgramRun second =
      zpx_env({"--headless", "--name", "둘째", "--platform", "web", "--target", target});
  ASSERT_EQ(second.exit_status, 0) << second.err;
  EXPECT_EQ(
      files_under(folder),
      (std::set<std::string>{".claude/settings.json", ".claude/settings.json.bak", "CLAUDE.md",
                             "CLAUDE.md.bak", "ZPX_SETUP.md", "ZPX_SETUP.md.bak"}));
  EXPECT_EQ(read_file(folder / "CLAUDE.md.bak"), claude_first);
  EXPECT_EQ(read_file(folder / ".claude" / "settings.json.bak"), settings_first);
  EXPECT_EQ(read_file(folder / "ZPX_SETUP.md.bak"), setup_first);
  EXPECT_THAT(read_file(folder / "CLAUDE.md"), StartsWith("# CLAUDE.md — 둘째\r\n"));
}

TEST(CliTest, TheTargetIsPrintedAsTypedAndAnEmptyOneWritesNothing) {
  TempDir dir;
  zpx::testing::ProgramOptions options;
  options.cwd = dir.path();
  const ProgramRun run =
      zpx_env({"--headless", "--target", ".\\out//x\\"}, kPackaged / "zpx-env.exe", options);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("→ .\\out//x\\\r\n"));
  EXPECT_TRUE(fs::exists(dir / "out/x/ZPX_SETUP.md"));
  const ProgramRun empty = zpx_env({"--headless", "--target", ""});
  EXPECT_EQ(empty.exit_status, 0);
  EXPECT_THAT(empty.out, ::testing::Not(HasSubstr("작성:")));
}

TEST(CliTest, EnglishDocumentsUnderAKoreanSummary) {
  TempDir dir;
  const ProgramRun korean = zpx_env({"--headless", "--target", path_text(dir / "ko")});
  const ProgramRun english =
      zpx_env({"--headless", "--lang", "en", "--target", path_text(dir / "en")});
  ASSERT_EQ(english.exit_status, 0) << english.err;
  int korean_rules = -1;
  int english_rules = -2;
  EXPECT_EQ(role_domains(english.out, &english_rules), role_domains(korean.out, &korean_rules));
  EXPECT_EQ(english_rules, korean_rules);
  EXPECT_THAT(read_file(dir / "en/CLAUDE.md"), HasSubstr("\r\n## Safety\r\n"));
  EXPECT_THAT(read_file(dir / "en/ZPX_SETUP.md"),
              StartsWith("# MyProject — ZPX environment setup (game)\r\n"));
  EXPECT_THAT(read_file(dir / "ko/CLAUDE.md"), HasSubstr("\r\n## 안전\r\n"));
}

// A program started from another gets its user locale under Wine as under Windows: from the
// session, Korean for these tests, not from the LANG of its environment. The locale query
// comes first, so LANG does not overrule it; default_language.cmake starts the program in
// other locales.
TEST(CliTest, TheSystemsLocaleComesBeforeLang) {
  TempDir dir;
  zpx::testing::ProgramOptions options;
  options.env["LANG"] = "en_US.UTF-8";
  const ProgramRun run = zpx_env({"--headless", "--target", path_text(dir.path())},
                                 kPackaged / "zpx-env.exe", options);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_THAT(read_file(dir / "CLAUDE.md"), HasSubstr("> ZPX 자동 생성"));
}

TEST(CliTest, HelpGoesToStandardOutput) {
  const ProgramRun run = zpx_env({"--help"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_THAT(run.out, StartsWith("usage: zpx-env [-h]"));
  EXPECT_THAT(run.out, HasSubstr("\r\nZPX 환경 컴파일러 (GUI / headless).\r\n"));
  EXPECT_TRUE(has_crlf_lines_only(run.out));
  EXPECT_EQ(run.err, "");
}

class UsageErrorTest : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageErrorTest, PrintsUsageAndErrorOnStandardErrorWithStatusTwo) {
  const ProgramRun run = zpx_env(GetParam().args);
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_THAT(run.err, StartsWith("usage: zpx-env "));
  EXPECT_THAT(run.err, HasSubstr(std::string("\r\nzpx-env: error: ") + GetParam().error + "\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Errors, UsageErrorTest, ::testing::ValuesIn(zpx::testing::usage_errors()),
                         [](const auto& info) { return std::string(info.param.name); });

// The examples of the three documents alone, which the Linux build's test keeps up to date.
std::vector<ExampleRow> document_rows() {
  std::vector<ExampleRow> rows = zpx::testing::example_rows();
  std::erase_if(rows, zpx::testing::writes_other_agents);
  return rows;
}

class ExamplesTest : public ::testing::TestWithParam<ExampleRow> {};

TEST_P(ExamplesTest, AreTheLinuxBuildsDocumentsWithCrLfLineEnds) {
  TempDir dir;
  std::vector<std::string> args = GetParam().args;
  args.insert(args.end(), {"--target", path_text(dir / "out")});
  const ProgramRun run = zpx_env(args);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  ASSERT_EQ(files_under(dir / "out"), kDocuments);
  const fs::path example = kExamples / GetParam().folder;
  ASSERT_EQ(files_under(example), kDocuments);
  for (const std::string& file : kDocuments) {
    const std::string written = read_file(dir / "out" / utf8_path(file));
    EXPECT_TRUE(written == lf_to_crlf(read_file(example / utf8_path(file))))
        << GetParam().folder << "/" << file << " differs beyond its line ends";
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, ExamplesTest, ::testing::ValuesIn(document_rows()),
                         [](const auto& info) { return info.param.name; });

// The module loads beside the program and answers; the default update server never resolves.
TEST(QtModuleTest, CheckUpdateAnswersThroughTheModule) {
  const ProgramRun run = zpx_env({"--check-update"});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.out, "현재 v" ZPX_VERSION " · 원격 ? · 업데이트 없음\r\n");
}

TEST(MissingFeatureTest, AnEmptyDescriptionTakesTheManualBranch) {
  const ProgramRun run = zpx_env({"--headless", "--describe", ""});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(count_of(role_domains(run.out), "game") > 0, true);
}

TEST(PackageTest, HoldsTheProgramBesideItsDataAndModule) {
  std::set<std::string> top;
  for (const auto& entry : fs::directory_iterator(kPackaged)) {
    top.insert(path_text(entry.path().filename()) + (entry.is_directory() ? "/" : ""));
  }
  EXPECT_EQ(top, (std::set<std::string>{"40_Skills/", "Qt6Core.dll", "Qt6Gui.dll", "Qt6Network.dll",
                                        "Qt6Widgets.dll", "assets/", "config/", "imageformats/",
                                        "platforms/", "scripts/", "styles/", "tls/",
                                        "zpx-env-qt.dll", "zpx-env-update.dll", "zpx-env.exe"}));
  EXPECT_EQ(files_under(kPackaged / "scripts"), std::set<std::string>{"_tolbrin.dll"});
  EXPECT_EQ(files_under(kPackaged / "platforms"), std::set<std::string>{"qwindows.dll"});
  EXPECT_EQ(files_under(kPackaged / "styles"), std::set<std::string>{"qwindowsvistastyle.dll"});
  EXPECT_EQ(files_under(kPackaged / "tls"),
            (std::set<std::string>{"qcertonlybackend.dll", "qschannelbackend.dll"}));
  EXPECT_EQ(files_under(kPackaged / "imageformats"), std::set<std::string>{"qico.dll"});
}

class CopiedPackageTest : public ::testing::Test {
 protected:
  // A user's folder with Hangul and spaces in its name, as a program folder.
  void SetUp() override {
    fs::create_directories(program_dir);
    zpx::testing::copy_tree(kPackaged, program_dir);
  }
  fs::path program() const { return program_dir / "zpx-env.exe"; }
  TempDir copy;
  const fs::path program_dir = copy.path() / utf8_path("내 프로그램 (x86)") / "ZPX-env";
};

TEST_F(CopiedPackageTest, RunsFromAFolderWithHangulAndSpaces) {
  TempDir target;
  const ProgramRun run = zpx_env({"--headless", "--target", path_text(target.path())}, program());
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(files_under(target.path()), kDocuments);
}

TEST_F(CopiedPackageTest, AMissingDataFileEndsWithOneLineAndStatusOne) {
  TempDir target;
  fs::remove(program_dir / "config" / "rules.yaml");
  const ProgramRun run = zpx_env({"--headless", "--target", path_text(target.path())}, program());
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_THAT(run.err, StartsWith("zpx-env: config/rules.yaml: file not found"));
  EXPECT_THAT(run.err, HasSubstr("내 프로그램 (x86)"));
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_TRUE(fs::is_empty(target.path()));
}

TEST_F(CopiedPackageTest, AQtModuleOfAnotherVersionIsRefusedByItsPath) {
  fs::copy_file(ZPX_OTHER_VERSION_MODULE, program_dir / "zpx-env-qt.dll",
                fs::copy_options::overwrite_existing);
  const ProgramRun run = zpx_env({"--headless", "--describe", "게임"}, program());
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_THAT(run.err, StartsWith("zpx-env: "));
  EXPECT_THAT(run.err,
              HasSubstr("내 프로그램 (x86)\\ZPX-env\\zpx-env-qt.dll: is of another version "
                        "than the program"));
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

struct MissingFeatureCase {
  const char* name;
  std::vector<std::string> args;
  const char* said;                       // how the line starts
  const char* module = "zpx-env-qt.dll";  // the module the feature needs
};

void PrintTo(const MissingFeatureCase& c, std::ostream* out) { *out << c.name; }

class QtModuleMissingTest : public CopiedPackageTest,
                            public ::testing::WithParamInterface<MissingFeatureCase> {};

// A package whose Qt or update module is gone still runs headless; what needs the module ends
// with one line naming the file and the system's reason.
TEST_P(QtModuleMissingTest, EndsWithOneLineNamingTheModuleAndStatusOne) {
  fs::remove(program_dir / GetParam().module);
  TempDir dir;
  std::vector<std::string> args = GetParam().args;
  args.insert(args.end(), {"--target", path_text(dir / "project")});
  zpx::testing::ProgramOptions options;
  options.env["TEMP"] = path_text(dir.path());
  options.env["TMP"] = path_text(dir.path());
  const ProgramRun run = zpx_env(args, program(), options);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_THAT(run.err, StartsWith(GetParam().said));
  EXPECT_THAT(run.err,
              HasSubstr(std::string("\\ZPX-env\\") + GetParam().module + ": cannot be loaded: "));
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_FALSE(fs::exists(dir / "project"));

  TempDir target;
  const ProgramRun headless =
      zpx_env({"--headless", "--target", path_text(target.path())}, program());
  EXPECT_EQ(headless.exit_status, 0) << headless.err;
  EXPECT_EQ(files_under(target.path()), kDocuments);
}

INSTANTIATE_TEST_SUITE_P(
    WithoutTheQtModule, QtModuleMissingTest,
    ::testing::Values(
        MissingFeatureCase{"window", {}, "zpx-env: the window cannot start: "},
        MissingFeatureCase{
            "window_with_options", {"--lang", "en"}, "zpx-env: the window cannot start: "},
        MissingFeatureCase{"check_update", {"--check-update"}, "zpx-env: ", "zpx-env-update.dll"},
        MissingFeatureCase{"check_update_over_headless",
                           {"--check-update", "--headless"},
                           "zpx-env: ",
                           "zpx-env-update.dll"},
        MissingFeatureCase{"describe", {"--headless", "--describe", "게임"}, "zpx-env: "},
        MissingFeatureCase{"describe_without_coverage",
                           {"--headless", "--no-coverage", "--describe=웹"},
                           "zpx-env: "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CopiedPackageTest, TheWindowWithoutTheQtModuleLeavesItsLogInTheTemporaryFolder) {
  fs::remove(program_dir / "zpx-env-qt.dll");
  TempDir temp;
  zpx::testing::ProgramOptions options;
  options.env["TEMP"] = path_text(temp.path());
  options.env["TMP"] = path_text(temp.path());
  const ProgramRun run = zpx_env({}, program(), options);
  EXPECT_EQ(run.exit_status, 1);
  const std::vector<fs::path> logs = zpx::testing::crash_logs_in(temp.path());
  ASSERT_EQ(logs.size(), 1u) << run.err;
  // The path as Windows writes it, with backslashes only.
  const std::string shown = path_text(logs[0]);
  EXPECT_EQ(shown.find('/'), std::string::npos) << shown;
  EXPECT_THAT(run.err, HasSubstr("(log: " + shown + ")"));
  EXPECT_THAT(read_file(logs[0]), HasSubstr("zpx-env-qt.dll"));
}

struct ModuleCase {
  const char* name;
  const char* content;  // what scripts/_tolbrin.dll holds; nothing: it is missing
  const char* reason;
};

void PrintTo(const ModuleCase& c, std::ostream* out) { *out << c.name; }

class YamlModuleTest : public CopiedPackageTest,
                       public ::testing::WithParamInterface<ModuleCase> {};

// A good copy of the module lies in the current folder and on PATH: neither may stand in for
// the one of the program's own scripts/ folder.
TEST_P(YamlModuleTest, ThatCannotBeLoadedEndsTheProgramWithOneLine) {
  const fs::path module = program_dir / "scripts" / "_tolbrin.dll";
  TempDir elsewhere;
  fs::copy_file(module, elsewhere / "_tolbrin.dll");
  fs::remove(module);
  if (GetParam().content != nullptr) zpx::testing::write_file(module, GetParam().content);
  zpx::testing::ProgramOptions options;
  options.cwd = elsewhere.path();
  options.env["PATH"] = path_text(elsewhere.path()) + ";" + std::getenv("PATH");
  const ProgramRun run = zpx_env({"--headless"}, program(), options);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_THAT(run.err, StartsWith("zpx-env: cannot load the YAML module: "));
  EXPECT_THAT(run.err, HasSubstr(GetParam().reason));
  EXPECT_THAT(run.err, HasSubstr("내 프로그램 (x86)\\ZPX-env\\scripts\\_tolbrin.dll: "));
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Modules, YamlModuleTest,
                         ::testing::Values(ModuleCase{"missing", nullptr, "cannot be loaded: "},
                                           ModuleCase{"not_a_library", "MZ but nothing more",
                                                      "(error 193)\r\n"},
                                           ModuleCase{"empty", "", "cannot be loaded: "}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WriteFailureTest, AFileWhereTheTargetFolderShouldBeEndsWithStatusOne) {
  TempDir dir;
  zpx::testing::write_file(dir / "project", "a file, not a folder");
  const ProgramRun run = zpx_env({"--headless", "--target", path_text(dir / "project")});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_THAT(run.err, HasSubstr("CLAUDE.md"));
  EXPECT_THAT(run.out, ::testing::Not(HasSubstr("작성:")));
}

TEST(WriteFailureTest, AReadOnlyDocumentIsRefusedWithTheSystemsReason) {
  TempDir dir;
  zpx::testing::write_file(dir / "CLAUDE.md", "mine\r\n");
  ASSERT_TRUE(SetFileAttributesW((dir / "CLAUDE.md").c_str(), FILE_ATTRIBUTE_READONLY));
  const ProgramRun run = zpx_env({"--headless", "--target", path_text(dir.path())});
  SetFileAttributesW((dir / "CLAUDE.md").c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_THAT(run.err, HasSubstr("CLAUDE.md: cannot be written (Permission denied)"));
  EXPECT_EQ(read_file(dir / "CLAUDE.md"), "mine\r\n");
  EXPECT_FALSE(fs::exists(dir / "ZPX_SETUP.md"));
}

// Windows does not replace a file that another process holds open without sharing its
// deletion: the run ends with the system's reason after trying again for a while, the old text
// stays, and neither a temporary nor a backup of this failed run is left.
TEST(WriteFailureTest, ADocumentHeldOpenByAnotherProgramIsNotReplaced) {
  TempDir dir;
  zpx::testing::write_file(dir / "CLAUDE.md", "held\r\n");
  const HANDLE held =
      CreateFileW((dir / "CLAUDE.md").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const ProgramRun run = zpx_env({"--headless", "--target", path_text(dir.path())});
  CloseHandle(held);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_THAT(run.out, ::testing::Not(HasSubstr("작성:")));
  EXPECT_THAT(run.err, StartsWith("zpx-env: "));
  EXPECT_THAT(run.err, HasSubstr("CLAUDE.md: cannot be written ("));
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_EQ(read_file(dir / "CLAUDE.md"), "held\r\n");
  EXPECT_EQ(files_under(dir.path()), (std::set<std::string>{"CLAUDE.md"}));
}

TEST(WriteFailureTest, AnUnheldDocumentIsReplacedInPlace) {
  TempDir dir;
  zpx::testing::write_file(dir / "CLAUDE.md", "old\n");
  const ProgramRun run = zpx_env({"--headless", "--target", path_text(dir.path())});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  // The backup is the old file's bytes, its line ends as they were.
  EXPECT_EQ(read_file(dir / "CLAUDE.md.bak"), "old\n");
  EXPECT_THAT(read_file(dir / "CLAUDE.md"), StartsWith("# CLAUDE.md — MyProject\r\n"));
}

}  // namespace
}  // namespace zpx
