#include "ai/wait_line.h"

#include <algorithm>

#include "ai/tool_lookup.h"

namespace zpx::ai {
namespace {

std::size_t tool_rank(std::string_view tool) {
  std::size_t rank = 0;
  while (rank < AI_ARGS.size() && AI_ARGS[rank].tool != tool) ++rank;
  return rank;
}

}  // namespace

std::string wait_line_text(const std::vector<std::string>& tools, long seconds) {
  std::string text = "⏳ ";
  for (std::size_t i = 0; i < tools.size(); ++i) {
    if (i > 0) text += ", ";
    text += tools[i];
  }
  text += " 응답 대기 중… " + std::to_string(seconds) + "초";
  return text;
}

std::size_t display_columns(std::string_view text) {
  std::size_t columns = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t cp = length == 1   ? lead
                  : length == 2 ? (lead & 0x1F)
                  : length == 3 ? (lead & 0x0F)
                                : (lead & 0x07);
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    // From the Hangul jamo up, wide and ambiguous characters dominate; two columns covers them.
    columns += cp < 0x20 ? 0 : cp < 0x1100 ? 1 : 2;
    i += length;
  }
  return columns;
}

WaitLine::WaitLine(Sink sink, bool terminal) : sink_(std::move(sink)), terminal_(terminal) {}

WaitLine::WaitLine(std::FILE* stream)
    : WaitLine(
          [stream](std::string_view bytes) {
            std::fwrite(bytes.data(), 1, bytes.size(), stream);
            std::fflush(stream);
          },
          stream != nullptr && is_terminal(stream)) {}

WaitLine::~WaitLine() {
  const std::lock_guard<std::mutex> lock(mutex_);
  waiting_.clear();
  redraw();
}

void WaitLine::begin(std::string_view tool) {
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto at = std::find_if(waiting_.begin(), waiting_.end(), [&](const auto& entry) {
    return tool_rank(entry.first) > tool_rank(tool);
  });
  waiting_.insert(at, {std::string(tool), 0});
  redraw();
}

void WaitLine::tick(std::string_view tool, std::chrono::milliseconds elapsed) {
  const std::lock_guard<std::mutex> lock(mutex_);
  for (auto& [name, seconds] : waiting_) {
    if (name == tool) seconds = static_cast<long>(elapsed.count() / 1000);
  }
  redraw();
}

void WaitLine::end(std::string_view tool) {
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto at = std::find_if(waiting_.begin(), waiting_.end(),
                               [&](const auto& entry) { return entry.first == tool; });
  if (at != waiting_.end()) waiting_.erase(at);
  redraw();
}

void WaitLine::redraw() {
  if (!terminal_) return;
  std::string text;
  if (!waiting_.empty()) {
    std::vector<std::string> tools;
    long seconds = 0;
    for (const auto& [name, waited] : waiting_) {
      tools.push_back(name);
      seconds = std::max(seconds, waited);
    }
    text = wait_line_text(tools, seconds);
  }
  if (text == shown_) return;
  const std::size_t old_columns = display_columns(shown_);
  const std::size_t new_columns = display_columns(text);
  // Carriage return and spaces only: no console needs to understand escape sequences.
  std::string bytes = "\r" + text;
  if (old_columns > new_columns) bytes += std::string(old_columns - new_columns, ' ');
  if (text.empty()) bytes += '\r';
  sink_(bytes);
  shown_ = std::move(text);
}

}  // namespace zpx::ai
