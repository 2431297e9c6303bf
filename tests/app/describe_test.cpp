// `zpx-env --headless --describe` as a user runs it, with the fake AI tools on PATH.
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/ai/fake_tools.h"
#include "tests/support/process.h"
#include "tests/support/test_support.h"

namespace zpx {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using zpx::testing::FakeTools;
using zpx::testing::lines_of;
using zpx::testing::read_file;
using zpx::testing::TempDir;

const std::filesystem::path kProgram = std::filesystem::path(ZPX_PACKAGE_DIR) / "zpx-env";
const std::string kDescription =
    "우주 \"로그라이트\" {덱빌딩} 게임.\n스팀 단품 판매, 마커 {{desc}} 는 그대로.";

zpx::testing::ProgramRun zpx_env(const std::vector<std::string>& args) {
  zpx::testing::ProgramOptions options;
  options.env["LANG"] = "ko_KR.UTF-8";
  options.env["LC_ALL"] = std::nullopt;
  return zpx::testing::run_program(kProgram, args, options);
}

// The lines from the coverage header to the line before "작성:" (or the end).
std::vector<std::string> coverage_part(const std::string& out) {
  std::vector<std::string> part;
  bool in = false;
  for (const std::string& line : lines_of(out)) {
    if (line.starts_with("커버리지 점검")) in = true;
    if (line.starts_with("작성:")) break;
    if (in) part.push_back(line);
  }
  return part;
}

// A profile answer that also carries a coverage list: the same fake answer then serves the
// inference and, for that tool, the coverage check.
constexpr const char* kCodexAnswer =
    "생각 중…\n```json\n"
    R"({"platform":"web","monetized":"false","accounts":true,"name":"밥 \"집\"","summary":"한 줄\t끝",)"
    R"("emphasis":["결제","동기화"],"n":12,"coverage":[)"
    R"({"focus":"결제","verdict":"role","by":"결제 연동","note":"있음","fix":"","blocks":false},)"
    R"({"focus":"동기화","verdict":"gap","by":"","note":"없음","fix":"새 스킬 저작","blocks":true}]})"
    "\n```\n";
constexpr const char* kClaudeAnswer =
    R"({"coverage":[{"focus":" 결제 ","verdict":"gap","note":"c","fix":"수동","blocks":false},)"
    R"({"focus":"알림","verdict":"ecosystem","by":"push-kit","note":"d"}]})";

TEST(DescribeTest, PrintsTheInferenceAndTheMergedCoverageAndWritesThem) {
  FakeTools fakes;
  fakes.answer("codex", kCodexAnswer);
  fakes.answer("claude", kClaudeAnswer);
  // Long enough that the two coverage runs surely overlap, however busy the machine is.
  fakes.set("codex", "sleep", "0.4");
  fakes.set("claude", "sleep", "0.4");
  TempDir target;
  const auto run = zpx_env({"--headless", "--describe", kDescription, "--lang", "en", "--platform",
                            "app", "--name", "Ignored", "--target", target.path().string()});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "");  // not a terminal: no waiting line
  const auto lines = lines_of(run.out);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(
      lines[0],
      R"(추론: {"platform": "web", "monetized": "false", "accounts": true, "name": "밥 \"집\"", )"
      R"("summary": "한 줄\t끝", "emphasis": ["결제", "동기화"], "n": 12, "coverage": [)"
      R"({"focus": "결제", "verdict": "role", "by": "결제 연동", "note": "있음", "fix": "", "blocks": false}, )"
      R"({"focus": "동기화", "verdict": "gap", "by": "", "note": "없음", "fix": "새 스킬 저작", "blocks": true}]})");
  // The inference profile, not the options: web roles, and the cross roles of accounts and a
  // monetized text flag.
  EXPECT_THAT(run.out, HasSubstr(" (web) — "));
  EXPECT_THAT(run.out, Not(HasSubstr(" (app) — ")));
  EXPECT_THAT(
      coverage_part(run.out),
      ::testing::ElementsAre(
          "커버리지 점검 (갭 2개):",
          // The item claude gave is the more severe, so its untrimmed focus stands.
          "  ⚠️  결제  — 갭 — 스킬 필요  ⚠️교차검증 불일치(codex=role, "
          "claude=gap "
          "→ "
          "보수적 "
          "채택) · c",
          "     → 해소: 수동", "  ⚠️ 동기화 — 갭 — 스킬 필요 · 없음",
          "     → 해소: 새 스킬 저작 [착수 차단]", "  🔌 알림 — 생태계로 덮임 (push-kit) · d"));
  // Korean prompts went out whatever --lang says; the documents are English.
  EXPECT_EQ(fakes.recorded("claude", "args"), "-p\n");
  EXPECT_THAT(fakes.recorded("codex", "args"), StartsWith("exec\n--sandbox\nread-only\n"));
  // The inference by codex alone, then the coverage check by both at once.
  const std::vector<std::string> log = fakes.log();
  ASSERT_EQ(log.size(), 6u);
  EXPECT_EQ(log[0], "codex start");
  EXPECT_EQ(log[1], "codex end");
  EXPECT_THAT(std::vector<std::string>(log.begin() + 2, log.begin() + 4),
              ::testing::UnorderedElementsAre("codex start", "claude start"));
  const std::string prompt = fakes.recorded("claude", "stdin");
  EXPECT_EQ(fakes.recorded("codex", "stdin"), prompt);
  EXPECT_THAT(prompt, StartsWith("너는 프로젝트의 '핵심 초점'이 준비된 직종 스킬로 덮이는지"));
  EXPECT_THAT(prompt, HasSubstr("\n=== 직종 스킬 ===\n["));
  EXPECT_THAT(prompt, HasSubstr("\n(연결된 생태계 플러그인: "));
  EXPECT_TRUE(prompt.ends_with("\n=== 핵심 초점 ===\n- 결제\n- 동기화\n")) << prompt;
  const std::string guide = read_file(target / "ZPX_SETUP.md");
  EXPECT_THAT(guide, StartsWith("# 밥 \"집\" — ZPX environment setup (web)\n"));
  EXPECT_THAT(
      guide,
      HasSubstr(
          "## Coverage check (key focus vs role skills)\n"
          "> 2 gap(s), 1 blocking — each ⚠️ gap below has a resolution path.\n\n"
          "⚠️  결제  — gap — needs a skill  ⚠️cross-check disagreement(codex=role, "
          "claude=gap → conservative pick) · c\n     → resolve: 수동\n"));
  EXPECT_THAT(read_file(target / "CLAUDE.md"),
              StartsWith("# CLAUDE.md — 밥 \"집\"\n\n> ZPX auto-generated"));
}

// The agents' files come from the inferred profile and name, as the three documents do.
TEST(DescribeTest, TheAgentsFilesFollowTheInferredProfile) {
  FakeTools fakes;
  fakes.answer("codex", kCodexAnswer);
  TempDir target;
  const auto run = zpx_env({"--headless", "--describe", kDescription, "--no-coverage", "--platform",
                            "game", "--for", "codex", "--target", target.path().string()});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_THAT(lines_of(run.out).back(), StartsWith("작성: CLAUDE.md, .claude/settings.json, "
                                                   "ZPX_SETUP.md, AGENTS.md, "
                                                   ".codex/rules/zpx-env.rules → "));
  const std::vector<std::string> agents = lines_of(read_file(target / "AGENTS.md"));
  ASSERT_GE(agents.size(), 4u);
  EXPECT_EQ(agents[0], "# AGENTS.md — 밥 \"집\"");
  EXPECT_EQ(agents[2], lines_of(read_file(target / "CLAUDE.md"))[2]);
  // The text flag "false" is set, so the profile is monetized, as the documents have it.
  EXPECT_EQ(agents[3],
            "> 다시 만들기: `zpx-env --headless --platform web --monetized --accounts --name "
            "'밥 \"집\"' --lang ko --for codex --target .`");
  EXPECT_THAT(read_file(target / "ZPX_SETUP.md"), HasSubstr("\n## Codex — 함께 생성한 파일\n"));
}

TEST(DescribeTest, TheInferencePromptIsKoreanAndExact) {
  FakeTools fakes({"codex"});
  fakes.answer("codex", R"({"platform":"game"})");
  const auto run =
      zpx_env({"--headless", "--describe", kDescription, "--lang", "en", "--no-coverage"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(fakes.recorded("codex", "stdin"),
            read_file(std::filesystem::path(ZPX_SOURCE_DIR) / "tests/ai/expected/infer_ko.txt"));
  EXPECT_EQ(lines_of(run.out)[0], R"(추론: {"platform": "game"})");
}

TEST(DescribeTest, NoCoverageAsksNoToolAfterTheInference) {
  FakeTools fakes;
  fakes.answer("codex", kCodexAnswer);
  const auto run = zpx_env({"--headless", "--describe", "앱", "--no-coverage"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(fakes.log(), (std::vector<std::string>{"codex start", "codex end"}));
  EXPECT_THAT(run.out, Not(HasSubstr("커버리지 점검")));
}

TEST(DescribeTest, ClaudeAnswersWhenCodexGivesTheEmptyObject) {
  FakeTools fakes;
  fakes.answer("codex", "{}");
  fakes.answer("claude", R"({"platform":"app","name":""})");
  TempDir target;
  const auto run = zpx_env(
      {"--headless", "--describe", "앱", "--name", "Ignored", "--target", target.path().string()});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(lines_of(run.out)[0], R"(추론: {"platform": "app", "name": ""})");
  // A name the answer holds wins even when empty; no emphasis means no coverage check.
  EXPECT_THAT(read_file(target / "CLAUDE.md"), StartsWith("# CLAUDE.md — \n"));
  EXPECT_EQ(fakes.log().size(), 4u);
}

TEST(DescribeTest, WithoutANameTheOptionNames) {
  FakeTools fakes({"claude"});
  fakes.answer("claude", R"({"platform":"game","emphasis":[]})");
  TempDir target;
  const auto run = zpx_env(
      {"--headless", "--describe", "게임", "--name", "Mine", "--target", target.path().string()});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_THAT(read_file(target / "ZPX_SETUP.md"), StartsWith("# Mine — ZPX 환경 셋업 (game)\n"));
}

struct FailureCase {
  const char* name;
  std::vector<std::string> installed;
  const char* codex;
  const char* claude;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class DescribeFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(DescribeFailureTest, SaysSoWithStatusOneAndWritesNothing) {
  FakeTools fakes(GetParam().installed);
  fakes.answer("codex", GetParam().codex);
  fakes.answer("claude", GetParam().claude);
  TempDir target;
  const auto run =
      zpx_env({"--headless", "--describe", "게임", "--target", target.path().string()});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.out, "codex 추론 실패/없음.\n");
  EXPECT_TRUE(std::filesystem::is_empty(target.path()));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, DescribeFailureTest,
    ::testing::Values(FailureCase{"no_tool", {}, "", ""},
                      FailureCase{"no_object", {"codex", "claude"}, "no json", "{broken"},
                      FailureCase{"only_empty_objects", {"codex", "claude"}, "{}", "{ }"},
                      FailureCase{"capital_platform",
                                  {"codex", "claude"},
                                  R"({"platform":"Game"})",
                                  R"({"platform":"game"})"},
                      FailureCase{"null_platform", {"claude"}, "", R"({"platform":null})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DescribeTest, AnEmptyDescriptionTakesTheManualBranch) {
  FakeTools fakes;
  fakes.answer("codex", R"({"platform":"web"})");
  const auto run = zpx_env({"--headless", "--describe", "", "--platform", "app"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_THAT(run.out, StartsWith("직종 "));
  EXPECT_THAT(run.out, HasSubstr(" (app) — "));
  EXPECT_TRUE(fakes.log().empty());
}

TEST(DescribeTest, AMergeItCannotTakeEndsWithStatusOneBeforeWriting) {
  FakeTools fakes;
  fakes.answer("codex", R"({"platform":"game","emphasis":["a"],"coverage":[{"focus":5}]})");
  fakes.answer("claude", R"({"coverage":[{"focus":"a"}]})");
  TempDir target;
  const auto run =
      zpx_env({"--headless", "--describe", "게임", "--target", target.path().string()});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_THAT(run.err, StartsWith("zpx-env: "));
  EXPECT_THAT(run.out, Not(HasSubstr("직종 ")));
  EXPECT_TRUE(std::filesystem::is_empty(target.path()));
}

// A byte that would steer a terminal or break a line: a C0 control but the line feed, DEL,
// or the first byte of a C1 control.
std::optional<std::size_t> steering_byte(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if ((c < 0x20 && c != '\n') || c == 0x7F ||
        (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F)) {
      return i;
    }
  }
  return std::nullopt;
}

TEST(DescribeTest, ControlsInAToolsAnswerReachNeitherTheTerminalNorTheDocuments) {
  FakeTools fakes({"codex"});
  fakes.answer("codex",
               R"({"platform":"web","name":"Pwn\u001b]0;PWNED\u0007","emphasis":["login"],)"
               R"("coverage":[{"focus":"login\u001b]0;PWNED\u0007\u001b[2J","verdict":"gap",)"
               R"("by":"\u009b31m","note":"x\rFAKE LINE","fix":"a\nb\u007f","blocks":true}]})");
  TempDir target;
  const auto run = zpx_env({"--headless", "--describe", "웹", "--target", target.path().string()});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(steering_byte(run.out), std::nullopt) << run.out;
  EXPECT_THAT(
      run.out,
      HasSubstr(
          "  ⚠️ login\uFFFD]0;PWNED\uFFFD\uFFFD[2J — 갭 — 스킬 필요 (\uFFFD31m) · "
          "x\uFFFDFAKE LINE\n     → 해소: a\uFFFDb\uFFFD [착수 차단]\n"));
  for (const char* name : {"CLAUDE.md", ".claude/settings.json", "ZPX_SETUP.md"}) {
    const std::string text = read_file(target / name);
    EXPECT_EQ(steering_byte(text), std::nullopt) << name;
  }
  EXPECT_THAT(read_file(target / "ZPX_SETUP.md"), StartsWith("# Pwn\uFFFD]0;PWNED\uFFFD — "));
}

// The printed answer is its compact JSON, every control as an escape (plain text on any
// terminal); the name in the documents has each control replaced.
TEST(DescribeTest, ThePrintedInferenceKeepsItsEscapesAndTheDocumentsGetReplacements) {
  FakeTools fakes({"codex"});
  fakes.answer("codex",
               R"({"platform":"game","name":"A\u0001\n\tB\u007f\u009b","summary":"s\u001b[2J"})");
  TempDir target;
  const auto run = zpx_env(
      {"--headless", "--describe", "게임", "--no-coverage", "--target", target.path().string()});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_THAT(run.out,
              StartsWith(R"(추론: {"platform": "game", "name": "A\u0001\n\tB\u007f\u009b", )"
                         R"("summary": "s\u001b[2J"})"
                         "\n"));
  EXPECT_EQ(steering_byte(run.out), std::nullopt) << run.out;
  EXPECT_THAT(read_file(target / "CLAUDE.md"),
              StartsWith("# CLAUDE.md — A\uFFFD\uFFFD\uFFFDB\uFFFD\uFFFD\n"));
}

TEST(DescribeTest, ControlsInAFocusDoNotReachTheMergeErrorMessage) {
  FakeTools fakes;
  fakes.answer(
      "codex",
      R"({"platform":"game","emphasis":["a"],"coverage":[{"focus":"a\u001b[2J","verdict":[1]}]})");
  fakes.answer("claude", R"({"coverage":[{"focus":"a\u001b[2J","verdict":"gap\u009b"}]})");
  const auto run = zpx_env({"--headless", "--describe", "게임"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_THAT(run.err, HasSubstr("a\uFFFD[2J"));
  EXPECT_EQ(steering_byte(run.err), std::nullopt) << run.err;
}

// The describe branch in its own process, without waiting for it.
pid_t start_describe() {
  zpx::testing::ProgramOptions options;
  options.out_file = "/dev/null";
  return zpx::testing::start_program(kProgram, {"--headless", "--describe", "게임"}, options);
}

TEST(DescribeTest, InterruptingTheWaitEndsTheToolAndWhatItStarted) {
  for (const int signal : {SIGINT, SIGTERM}) {
    FakeTools fakes({"codex"});
    fakes.answer("codex", R"({"platform":"game"})");
    fakes.set("codex", "sleep", "60");
    fakes.set("codex", "spawn");
    const pid_t program = start_describe();
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The shell creates the file before it writes the number and its line feed.
    const auto written = [&] {
      return fakes.has_recorded("codex", "grandchild.pid") &&
             fakes.recorded("codex", "grandchild.pid").ends_with('\n');
    };
    while (!written() && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(written());
    const long tool = std::stol(fakes.recorded("codex", "pid"));
    const long grandchild = std::stol(fakes.recorded("codex", "grandchild.pid"));
    ASSERT_EQ(::kill(program, signal), 0);
    int status = 0;
    ASSERT_EQ(waitpid(program, &status, 0), program);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    // The tool and its child are gone at once, not after their 60 seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while ((zpx::testing::process_alive(tool) || zpx::testing::process_alive(grandchild)) &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_FALSE(zpx::testing::process_alive(tool)) << signal;
    EXPECT_FALSE(zpx::testing::process_alive(grandchild)) << signal;
  }
}

// The program as a user runs it in a terminal window: a pseudo-terminal is its controlling
// terminal and its three streams. Killed with its group once `limit` has passed.
zpx::testing::ProgramRun run_on_terminal(const std::vector<std::string>& args,
                                         std::chrono::seconds limit) {
  zpx::testing::ProgramOptions options;
  options.terminal_session = true;
  options.time_limit = limit;
  return zpx::testing::run_program(kProgram, args, options);
}

TEST(DescribeTest, AToolThatAsksOnTheTerminalFailsAtOnceAndTheNextToolAnswers) {
  FakeTools fakes;
  fakes.answer("codex", R"({"platform":"web"})");
  fakes.set("codex", "tty");
  fakes.answer("claude", R"({"platform":"app"})");
  const auto run = run_on_terminal({"--headless", "--describe", "앱", "--no-coverage"},
                                   std::chrono::seconds(30));
  if (!run.ended && fakes.ran("codex") && fakes.recorded("codex", "pid").ends_with('\n')) {
    // A tool stopped in the background of the terminal would wait for the time limit.
    kill(-static_cast<pid_t>(std::stol(fakes.recorded("codex", "pid"))), SIGKILL);
  }
  ASSERT_TRUE(run.ended) << run.out;
  EXPECT_EQ(run.exit_status, 0) << run.out;
  EXPECT_THAT(run.out, HasSubstr(R"(추론: {"platform": "app"})"));
  EXPECT_THAT(run.out, Not(HasSubstr("Sign in?")));
  EXPECT_EQ(fakes.log(),
            (std::vector<std::string>{"codex start", "codex end", "claude start", "claude end"}));
}

}  // namespace
}  // namespace zpx
