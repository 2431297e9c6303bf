// How a tool run is bounded and watched: the time limit and an optional observer of the wait.
#pragma once

#include <chrono>
#include <cstddef>
#include <string_view>

namespace zpx::ai {

// Told about each tool run that has been started: begin, a tick now and then while it runs,
// end (always, once begun). Called on the thread that runs the tool, so from two threads at once
// during the coverage check; implementations synchronise themselves.
class WaitObserver {
 public:
  virtual ~WaitObserver() = default;
  virtual void begin(std::string_view tool) = 0;
  virtual void tick(std::string_view tool, std::chrono::milliseconds elapsed) = 0;
  virtual void end(std::string_view tool) = 0;
};

// A tool that has not answered in 240 seconds is given up.
inline constexpr std::chrono::milliseconds TOOL_TIME_LIMIT = std::chrono::seconds(240);

// Of each output stream only this much of its end is kept: the answer's object stands last, and
// a tool that prints without end must not take the memory with it.
inline constexpr std::size_t OUTPUT_LIMIT = std::size_t{64} << 20;

struct RunSettings {
  // Past it the tool and the processes it started are killed and the run gives no result.
  std::chrono::milliseconds time_limit = TOOL_TIME_LIMIT;
  // Not owned; nothing is reported when null.
  WaitObserver* observer = nullptr;
  // How often the observer hears of a running tool.
  std::chrono::milliseconds tick = std::chrono::seconds(1);
  // The bytes kept of the end of each stream.
  std::size_t output_limit = OUTPUT_LIMIT;
};

}  // namespace zpx::ai
