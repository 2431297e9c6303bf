/*
 * Checks the one-line waiting message that a WaitLine redraws in place while tools run. A caller
 * opens a wait with begin, reports elapsed time with tick and closes it with end; the line writes
 * only when its text changes, and blanks what is on screen when the last wait ends or the object
 * is destroyed. Some tests capture the writes in memory, others pass a real stream, either a plain
 * file or a pseudo-terminal, so that the terminal check is covered too. Expected strings are built
 * with wait_line_text and display_columns, which is why those two are first tested against literal
 * results.
 */
#include "ai/wait_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "ai/tool_runner.h"
#include "tests/ai/fake_tools.h"

namespace zpx::ai {
namespace {

using namespace std::chrono_literals;

std::string spaces(std::size_t n) { return std::string(n, ' '); }

// Everything the line wrote, one string per write.
struct Capture {
  std::vector<std::string> writes;
  WaitLine::Sink sink() {
    // The sink keeps a pointer to this Capture, so the Capture has to outlive the WaitLine; the
    // tests declare it first for that reason.
    return [this](std::string_view bytes) { writes.emplace_back(bytes); };
  }
};

TEST(WaitLineText, NamesTheToolsAndTheSeconds) {
  EXPECT_EQ(wait_line_text({"codex"}, 12), "⏳ codex 응답 대기 중… 12초");
  EXPECT_EQ(wait_line_text({"codex", "claude"}, 0), "⏳ codex, claude 응답 대기 중… 0초");
}

TEST(DisplayColumns, CountsWideCharactersAsTwo) {
  EXPECT_EQ(display_columns(""), 0u);
  EXPECT_EQ(display_columns("abc 1"), 5u);
  EXPECT_EQ(display_columns("한글"), 4u);
  EXPECT_EQ(display_columns("⏳…"), 4u);
  EXPECT_EQ(display_columns("é"), 1u);
  // Columns, not bytes: ⏳ and … take 2 each, the five Hangul syllables and 초 take 12, "codex" 5,
  // "12" 2 and the five spaces 5, 28 in all.
  EXPECT_EQ(display_columns(wait_line_text({"codex"}, 12)), 28u);
}

TEST(WaitLine, DrawsUpdatesAndErasesTheLine) {
  Capture capture;
  {
    // The inner scope destroys the line before the comparison, so an extra write from the
    // destructor after a finished wait would show up here.
    WaitLine line(capture.sink(), true);
    line.begin("codex");
    line.tick("codex", 400ms);  // still 0 s: nothing new to show
    line.tick("codex", 1500ms);
    // Seconds are cut, not rounded: 12900 ms shows as 12.
    line.tick("codex", 12900ms);
    line.end("codex");
  }
  const std::string s0 = wait_line_text({"codex"}, 0);
  const std::string s12 = wait_line_text({"codex"}, 12);
  EXPECT_EQ(capture.writes,
            (std::vector<std::string>{"\r" + s0, "\r" + wait_line_text({"codex"}, 1), "\r" + s12,
                                      "\r" + spaces(display_columns(s12)) + "\r"}));
}

TEST(WaitLine, TwoToolsShareTheLineInToolOrder) {
  Capture capture;
  WaitLine line(capture.sink(), true);
  line.begin("claude");
  line.begin("codex");
  line.tick("claude", 2100ms);
  line.tick("codex", 2000ms);  // same text: not written again
  line.end("codex");
  line.tick("claude", 3000ms);
  line.end("claude");
  const std::string both = wait_line_text({"codex", "claude"}, 2);
  const std::string claude2 = wait_line_text({"claude"}, 2);
  const std::string claude3 = wait_line_text({"claude"}, 3);
  // The line shows the longest wait: codex is still at 0 s when claude's tick brings both to 2.
  // When codex ends, "codex, " disappears, so 7 spaces of padding follow the shorter text.
  EXPECT_EQ(capture.writes,
            (std::vector<std::string>{
                "\r" + wait_line_text({"claude"}, 0), "\r" + wait_line_text({"codex", "claude"}, 0),
                "\r" + both,
                // Shorter than before: spaces cover the rest of the old text.
                "\r" + claude2 + spaces(display_columns(both) - display_columns(claude2)),
                "\r" + claude3, "\r" + spaces(display_columns(claude3)) + "\r"}));
}

TEST(WaitLine, WritesNothingWhenNotATerminal) {
  Capture capture;
  {
    WaitLine line(capture.sink(), false);
    line.begin("codex");
    line.tick("codex", 5s);
    line.end("codex");
  }
  EXPECT_TRUE(capture.writes.empty());
}

TEST(WaitLine, ErasesAtDestructionWhenAWaitIsLeftOpen) {
  Capture capture;
  {
    WaitLine line(capture.sink(), true);
    line.begin("codex");
  }
  ASSERT_EQ(capture.writes.size(), 2u);
  EXPECT_EQ(capture.writes[1], "\r" + spaces(display_columns(wait_line_text({"codex"}, 0))) + "\r");
}

TEST(WaitLine, OnAStreamThatIsNoTerminalNothingIsWritten) {
  testing::TempDir temp;
  const std::filesystem::path file = temp / "stderr.txt";
  std::FILE* stream = std::fopen(file.c_str(), "w");
  ASSERT_NE(stream, nullptr);
  EXPECT_FALSE(is_terminal(stream));
  {
    WaitLine line(stream);
    line.begin("codex");
    line.tick("codex", 3s);
    line.end("codex");
  }
  // Closing flushes the stream's buffer, so text written by mistake would be in the file when it
  // is read.
  std::fclose(stream);
  EXPECT_EQ(testing::read_file(file), "");
}

// Everything readable from the terminal's master side within a short while.
std::string drain(int master) {
  std::string bytes;
  char buffer[4096];
  pollfd fd{master, POLLIN, 0};
  // Stops once 200 ms pass without new bytes, so a caller waits at least that long after the last
  // output.
  while (poll(&fd, 1, 200) > 0) {
    const ssize_t n = read(master, buffer, sizeof buffer);
    // A hang-up also makes poll return at once; without this break the loop would spin on a closed
    // terminal.
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

class PseudoTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    termios mode{};
    tcgetattr(slave_, &mode);
    // Raw mode turns off the terminal's output processing, so the master side receives exactly the
    // bytes written.
    cfmakeraw(&mode);
    tcsetattr(slave_, TCSANOW, &mode);
    stream_ = fdopen(slave_, "w");
    ASSERT_NE(stream_, nullptr);
  }
  void TearDown() override {
    // The stream owns slave_ after fdopen, so fclose closes that descriptor and only master_ is
    // closed by hand.
    if (stream_ != nullptr) std::fclose(stream_);
    close(master_);
  }
  int master_ = -1;
  int slave_ = -1;
  std::FILE* stream_ = nullptr;
};

TEST_F(PseudoTerminal, OnATerminalTheLineArrives) {
  EXPECT_TRUE(is_terminal(stream_));
  {
    WaitLine line(stream_);
    line.begin("codex");
    line.tick("codex", 2s);
    line.end("codex");
  }
  const std::string s2 = wait_line_text({"codex"}, 2);
  EXPECT_EQ(drain(master_), "\r" + wait_line_text({"codex"}, 0) + "\r" + s2 + "\r" +
                                spaces(display_columns(s2)) + "\r");
}

TEST_F(PseudoTerminal, ARunningToolIsShownWhileWaitedFor) {
  testing::FakeTools fakes({"codex"});
  fakes.answer("codex", R"({"a":1})");
  // Long enough to pass the 1 s mark and, normally, to finish before 2 s.
  fakes.set("codex", "sleep", "1.3");
  {
    WaitLine line(stream_);
    EXPECT_TRUE(_run_one("codex", "p", {.observer = &line}).has_value());
  }
  const std::string s1 = wait_line_text({"codex"}, 1);
  const std::string shown = drain(master_);
  // 0 s at the start, 1 s after the first tick (a slow machine may show 2 s too), then erased.
  EXPECT_TRUE(shown.starts_with("\r" + wait_line_text({"codex"}, 0) + "\r" + s1 + "\r")) << shown;
  // The erasing width is the same for 1 s and 2 s, since both are one digit, so this holds on a
  // slow machine too.
  EXPECT_TRUE(shown.ends_with("\r" + spaces(display_columns(s1)) + "\r")) << shown;
}

}  // namespace
}  // namespace zpx::ai
