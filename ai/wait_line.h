// The waiting line of the headless run: while tools run, one line on a terminal saying which
// tools are being waited for and for how long, erased when the wait ends.
#pragma once

#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ai/run_settings.h"

namespace zpx::ai {

// "⏳ codex 응답 대기 중… 12초"; several tools are joined by ", " in tool order.
std::string wait_line_text(const std::vector<std::string>& tools, long seconds);

// Terminal columns the text takes, counting wide and ambiguous characters as two, so that
// spaces of that count surely cover it.
std::size_t display_columns(std::string_view text);

// True when the stream is a terminal (wait_line_posix.cpp, wait_line_win.cpp).
bool is_terminal(std::FILE* stream);

// A WaitObserver that draws the line. It only uses a carriage return and spaces (no escape
// sequences), so any console shows it. Safe to call from several threads at once.
class WaitLine final : public WaitObserver {
 public:
  using Sink = std::function<void(std::string_view bytes)>;

  // Writes to `sink` only when `terminal`; the seam for tests.
  WaitLine(Sink sink, bool terminal);
  // Writes to the stream, flushing each time, only when it is a terminal.
  explicit WaitLine(std::FILE* stream);
  ~WaitLine() override;
  WaitLine(const WaitLine&) = delete;
  WaitLine& operator=(const WaitLine&) = delete;

  void begin(std::string_view tool) override;
  void tick(std::string_view tool, std::chrono::milliseconds elapsed) override;
  void end(std::string_view tool) override;

 private:
  void redraw();  // with mutex_ held

  Sink sink_;
  bool terminal_;
  std::mutex mutex_;
  std::vector<std::pair<std::string, long>> waiting_;  // tool, whole seconds waited
  std::string shown_;
};

}  // namespace zpx::ai
