// The end of a stream of unknown length: at most a fixed number of its last bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zpx::ai {

class TailBuffer {
 public:
  // Keeps at most `limit` bytes (at least one).
  explicit TailBuffer(std::size_t limit);

  void append(std::string_view bytes);
  // The last `limit` bytes appended (all of them when fewer), leaving the buffer empty.
  std::string take();
  // How many bytes were appended in all.
  std::size_t total() const { return total_; }

 private:
  std::size_t limit_;
  std::size_t total_ = 0;
  std::string bytes_;
};

}  // namespace zpx::ai
