#include "ai/last_json.h"

#include <cstring>
#include <utility>
#include <vector>

#include "base/json_reader.h"
#include "base/text.h"

namespace zpx::ai {
namespace {

struct Span {
  std::size_t begin;
  std::size_t end;  // one past the closing brace
};

// A span that holds malformed UTF-8 is read as the lenient decoding of the answer would give it.
std::optional<json> parse_span(std::string_view span) {
  if (first_invalid_utf8(span)) return parse_json(decode_utf8_lenient(span));
  return parse_json(span);
}

// Spans found but not yet parsed. Only the last one that parses counts, so a batch is tried
// from its end and stops at the first success; each span is parsed at most once, and a batch
// is tried before it grows past a few thousand spans, which keeps memory flat.
class Candidates {
 public:
  explicit Candidates(std::string_view text) : text_(text) {}

  void add(Span span) {
    pending_.push_back(span);
    if (pending_.size() == kBatch) flush();
  }

  std::optional<json> last() {
    flush();
    return std::move(last_);
  }

 private:
  static constexpr std::size_t kBatch = 4096;

  void flush() {
    for (auto it = pending_.rbegin(); it != pending_.rend(); ++it) {
      std::optional<json> value = parse_span(text_.substr(it->begin, it->end - it->begin));
      if (value) {
        last_ = std::move(value);
        break;
      }
    }
    pending_.clear();
  }

  std::string_view text_;
  std::vector<Span> pending_;
  std::optional<json> last_;
};

}  // namespace

std::optional<json> _last_json(std::string_view text) {
  // Braces are ASCII and never part of a multi-byte UTF-8 sequence (nor of what lenient
  // decoding makes of a malformed one), so a byte scan sees the spans of a code point scan.
  Candidates candidates(text);
  std::size_t depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (depth == 0) {
      // A closing brace at depth 0 is ignored, so only the next opening one matters here.
      const void* open = std::memchr(text.data() + i, '{', text.size() - i);
      if (open == nullptr) break;
      i = static_cast<std::size_t>(static_cast<const char*>(open) - text.data());
      start = i;
      depth = 1;
      continue;
    }
    const char c = text[i];
    if (c == '{') {
      ++depth;
    } else if (c == '}' && --depth == 0) {
      candidates.add({start, i + 1});
    }
  }
  return candidates.last();
}

}  // namespace zpx::ai
