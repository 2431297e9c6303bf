#include "ai/tail_buffer.h"

#include <algorithm>

namespace zpx::ai {

TailBuffer::TailBuffer(std::size_t limit) : limit_(std::max<std::size_t>(limit, 1)) {}

void TailBuffer::append(std::string_view bytes) {
  total_ += bytes.size();
  if (bytes.size() >= limit_) {
    bytes_.assign(bytes.substr(bytes.size() - limit_));
    return;
  }
  bytes_.append(bytes);
  // Dropping the front only once a quarter of the limit has piled up keeps the moves linear in
  // what is appended.
  if (bytes_.size() > limit_ + limit_ / 4) bytes_.erase(0, bytes_.size() - limit_);
}

std::string TailBuffer::take() {
  if (bytes_.size() > limit_) bytes_.erase(0, bytes_.size() - limit_);
  std::string out = std::move(bytes_);
  bytes_.clear();
  return out;
}

}  // namespace zpx::ai
