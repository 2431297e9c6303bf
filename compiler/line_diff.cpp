#include "compiler/line_diff.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace zpx::compiler {
namespace {

using Ids = std::vector<std::uint32_t>;

// Lines become numbers, equal lines equal numbers, so the search compares integers.
void number_lines(const std::vector<std::string_view>& before,
                  const std::vector<std::string_view>& after, Ids& old_ids, Ids& new_ids) {
  std::unordered_map<std::string_view, std::uint32_t> ids;
  ids.reserve(before.size() + after.size());
  const auto id_of = [&ids](std::string_view line) {
    return ids.try_emplace(line, static_cast<std::uint32_t>(ids.size())).first->second;
  };
  old_ids.reserve(before.size());
  new_ids.reserve(after.size());
  for (const std::string_view line : before) old_ids.push_back(id_of(line));
  for (const std::string_view line : after) new_ids.push_back(id_of(line));
}

// The middle a[0, n) against b[0, m): the furthest point reached on each diagonal k = x - y
// after each number d of differences, kept for every d to walk the path back.
class ShortestPath {
 public:
  ShortestPath(const std::uint32_t* a, std::ptrdiff_t n, const std::uint32_t* b, std::ptrdiff_t m)
      : a_(a), b_(b), n_(n), m_(m) {}

  // Appends the middle's edits (indexes relative to it) to `edits`; false when more than
  // MAX_SHORTEST_EDITS differences would be needed, with nothing appended.
  bool run(std::vector<Edit>& edits) {
    const auto limit = static_cast<std::ptrdiff_t>(
        std::min<std::size_t>(MAX_SHORTEST_EDITS, static_cast<std::size_t>(n_ + m_)));
    // Diagonals -limit - 1 to limit + 1, so that both neighbours of every one searched exist.
    std::vector<std::ptrdiff_t> furthest(static_cast<std::size_t>(2 * limit + 3), 0);
    const auto at = [&furthest, limit](std::ptrdiff_t k) -> std::ptrdiff_t& {
      return furthest[static_cast<std::size_t>(k + limit + 1)];
    };
    for (std::ptrdiff_t d = 0; d <= limit; ++d) {
      for (std::ptrdiff_t k = -d; k <= d; k += 2) {
        // Diagonal k is reached from k + 1 by an addition (a step down) when that goes
        // further than a removal from k - 1 would; at the edges there is only one way. A tie
        // goes to the removal, which is what puts a run's removals before its additions.
        const bool down = k == -d || (k != d && at(k - 1) < at(k + 1));
        std::ptrdiff_t x = down ? at(k + 1) : at(k - 1) + 1;
        std::ptrdiff_t y = x - k;
        while (x < n_ && y < m_ && a_[x] == b_[y]) ++x, ++y;
        at(k) = x;
        if (x >= n_ && y >= m_) {
          remember(d, at);
          walk_back(d, edits);
          return true;
        }
      }
      remember(d, at);
    }
    return false;
  }

 private:
  // A text of at most 16 MiB has fewer lines than 32 bits count, and the trace is the memory
  // the search grows by.
  template <typename At>
  void remember(std::ptrdiff_t d, const At& at) {
    std::vector<std::int32_t>& row = trace_.emplace_back();
    row.reserve(static_cast<std::size_t>(2 * d + 1));
    for (std::ptrdiff_t k = -d; k <= d; ++k) row.push_back(static_cast<std::int32_t>(at(k)));
  }

  std::ptrdiff_t reached(std::ptrdiff_t d, std::ptrdiff_t k) const {
    return trace_[static_cast<std::size_t>(d)][static_cast<std::size_t>(k + d)];
  }

  void walk_back(std::ptrdiff_t d_end, std::vector<Edit>& edits) const {
    std::vector<Edit> reversed;
    std::ptrdiff_t x = n_, y = m_;
    for (std::ptrdiff_t d = d_end; d > 0; --d) {
      const std::ptrdiff_t k = x - y;
      const bool is_down = k == -d || (k != d && reached(d - 1, k - 1) < reached(d - 1, k + 1));
      const std::ptrdiff_t prev_k = is_down ? k + 1 : k - 1;
      const std::ptrdiff_t prev_x = reached(d - 1, prev_k);
      const std::ptrdiff_t prev_y = prev_x - prev_k;
      const std::ptrdiff_t start_x = is_down ? prev_x : prev_x + 1;
      while (x > start_x) {
        --x, --y;
        reversed.push_back(keep(x, y));
      }
      if (is_down) {
        reversed.push_back({EditKind::add, idx(prev_x), idx(prev_y)});
      } else {
        reversed.push_back({EditKind::remove, idx(prev_x), idx(prev_y)});
      }
      x = prev_x, y = prev_y;
    }
    while (x > 0) {
      --x, --y;
      reversed.push_back(keep(x, y));
    }
    edits.insert(edits.end(), reversed.rbegin(), reversed.rend());
  }

  static std::size_t idx(std::ptrdiff_t i) { return static_cast<std::size_t>(i); }
  static Edit keep(std::ptrdiff_t x, std::ptrdiff_t y) { return {EditKind::keep, idx(x), idx(y)}; }

  const std::uint32_t* a_;
  const std::uint32_t* b_;
  std::ptrdiff_t n_, m_;
  std::vector<std::vector<std::int32_t>> trace_;
};

std::string range_of(std::size_t lines_before, std::size_t count) {
  const std::size_t start = count == 0 ? lines_before : lines_before + 1;
  if (count == 1) return std::to_string(start);
  return std::to_string(start) + "," + std::to_string(count);
}

bool is_change(const Edit& edit) { return edit.kind != EditKind::keep; }

}  // namespace

std::vector<Edit> diff_lines(const std::vector<std::string_view>& before,
                             const std::vector<std::string_view>& after) {
  Ids a, b;
  number_lines(before, after, a, b);
  std::size_t prefix = 0;
  while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) ++prefix;
  std::size_t suffix = 0;
  while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
         a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix]) {
    ++suffix;
  }
  std::vector<Edit> edits;
  edits.reserve(std::max(a.size(), b.size()));
  for (std::size_t i = 0; i < prefix; ++i) edits.push_back({EditKind::keep, i, i});

  const std::size_t n = a.size() - prefix - suffix, m = b.size() - prefix - suffix;
  std::vector<Edit> middle;
  // With one side empty the only script is the other side whole.
  ShortestPath path(a.data() + prefix, static_cast<std::ptrdiff_t>(n), b.data() + prefix,
                    static_cast<std::ptrdiff_t>(m));
  if (n == 0 || m == 0 || !path.run(middle)) {
    middle.clear();
    for (std::size_t i = 0; i < n; ++i) middle.push_back({EditKind::remove, i, 0});
    for (std::size_t j = 0; j < m; ++j) middle.push_back({EditKind::add, n, j});
  }
  for (Edit edit : middle) {
    edit.old_index += prefix;
    edit.new_index += prefix;
    edits.push_back(edit);
  }
  for (std::size_t i = 0; i < suffix; ++i) {
    edits.push_back({EditKind::keep, prefix + n + i, prefix + m + i});
  }
  return edits;
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::size_t stop = end == std::string_view::npos ? text.size() : end + 1;
    lines.push_back(text.substr(start, stop - start));
    start = stop;
  }
  return lines;
}

TextDiff unified_diff(std::string_view before, std::string_view after, std::string_view before_name,
                      std::string_view after_name, std::size_t context) {
  const std::vector<std::string_view> old_lines = split_lines(before);
  const std::vector<std::string_view> new_lines = split_lines(after);
  const std::vector<Edit> edits = diff_lines(old_lines, new_lines);
  TextDiff diff;
  for (const Edit& edit : edits) {
    if (edit.kind == EditKind::add) ++diff.added;
    if (edit.kind == EditKind::remove) ++diff.removed;
  }
  if (diff.added == 0 && diff.removed == 0) return diff;

  using Kind = DiffLine::Kind;
  diff.lines.push_back({Kind::header, "--- " + std::string(before_name)});
  diff.lines.push_back({Kind::header, "+++ " + std::string(after_name)});
  const auto put = [&diff](Kind kind, char sign, std::string_view line) {
    const bool ended = !line.empty() && line.back() == '\n';
    diff.lines.push_back(
        {kind, sign + std::string(ended ? line.substr(0, line.size() - 1) : line)});
    if (!ended) diff.lines.push_back({Kind::no_newline, "\\ No newline at end of file"});
  };
  std::size_t next = 0;
  while (next < edits.size()) {
    const auto first_change =
        std::find_if(edits.begin() + static_cast<std::ptrdiff_t>(next), edits.end(), is_change);
    if (first_change == edits.end()) break;
    const std::size_t change = static_cast<std::size_t>(first_change - edits.begin());
    const std::size_t begin = change > context ? change - context : 0;
    // A hunk goes on while the unchanged run to the next change is short enough for the two
    // contexts to touch.
    std::size_t end = change + 1;
    for (std::size_t unchanged = 0; end < edits.size(); ++end) {
      if (is_change(edits[end])) {
        unchanged = 0;
      } else if (++unchanged > 2 * context) {
        break;
      }
    }
    std::size_t last_change = end - 1;
    while (!is_change(edits[last_change])) --last_change;
    end = std::min(edits.size(), last_change + 1 + context);

    std::size_t old_count = 0, new_count = 0;
    for (std::size_t i = begin; i < end; ++i) {
      if (edits[i].kind != EditKind::add) ++old_count;
      if (edits[i].kind != EditKind::remove) ++new_count;
    }
    const Edit& opening = edits[begin];
    // An addition's old index and a removal's new index count the lines before it.
    diff.lines.push_back({Kind::hunk, "@@ -" + range_of(opening.old_index, old_count) + " +" +
                                          range_of(opening.new_index, new_count) + " @@"});
    for (std::size_t i = begin; i < end; ++i) {
      const Edit& edit = edits[i];
      switch (edit.kind) {
        case EditKind::keep:
          put(Kind::context, ' ', old_lines[edit.old_index]);
          break;
        case EditKind::remove:
          put(Kind::removed, '-', old_lines[edit.old_index]);
          break;
        case EditKind::add:
          put(Kind::added, '+', new_lines[edit.new_index]);
          break;
      }
    }
    next = end;
  }
  return diff;
}

}  // namespace zpx::compiler
