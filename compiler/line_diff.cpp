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
    // Long runs of equal lines (blank lines, say) can make each step's snakes long; the search
    // gives up before its work outgrows the middles many times over.
    const std::ptrdiff_t budget = 8 * (n_ + m_) + (std::ptrdiff_t{1} << 22);
    std::ptrdiff_t work = 0;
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
        const std::ptrdiff_t from = x;
        while (x < n_ && y < m_ && a_[x] == b_[y]) ++x, ++y;
        work += x - from + 1;
        if (work > budget) return false;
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

namespace {

// A stretch of one kind of edit: `count` lines, after `old_start` old and `new_start` new ones.
struct Run {
  EditKind kind;
  std::size_t old_start;
  std::size_t new_start;
  std::size_t count;
};

std::size_t old_count(const Run& run) { return run.kind == EditKind::add ? 0 : run.count; }
std::size_t new_count(const Run& run) { return run.kind == EditKind::remove ? 0 : run.count; }

void append_run(std::vector<Run>& runs, EditKind kind, std::size_t old_start, std::size_t new_start,
                std::size_t count) {
  if (count == 0) return;
  if (!runs.empty() && runs.back().kind == kind) {
    runs.back().count += count;
    return;
  }
  runs.push_back({kind, old_start, new_start, count});
}

std::size_t lines_in(std::string_view text) {
  const auto ends = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  return ends + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

// The bytes both texts begin with, cut back to whole lines.
std::size_t shared_start(std::string_view a, std::string_view b) {
  const auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  const std::size_t equal = static_cast<std::size_t>(ia - a.begin());
  const std::size_t end = a.substr(0, equal).rfind('\n');
  return end == std::string_view::npos ? 0 : end + 1;
}

// The bytes both texts end with, cut to whole lines in both.
std::size_t shared_end(std::string_view a, std::string_view b) {
  std::size_t equal = 0;
  while (equal < a.size() && equal < b.size() &&
         a[a.size() - 1 - equal] == b[b.size() - 1 - equal]) {
    ++equal;
  }
  const auto starts_line = [](std::string_view text, std::size_t at) {
    return at == 0 || text[at - 1] == '\n';
  };
  if (starts_line(a, a.size() - equal) && starts_line(b, b.size() - equal)) return equal;
  const std::string_view tail = a.substr(a.size() - equal);
  const std::size_t first_end = tail.find('\n');
  return first_end == std::string_view::npos ? 0 : equal - first_end - 1;
}

// The edit script as runs, from the shared start and end on the bytes and a search of the
// middles only.
std::vector<Run> edit_runs(std::string_view before, std::string_view after) {
  const std::size_t start = shared_start(before, after);
  const std::size_t end = shared_end(before.substr(start), after.substr(start));
  const std::string_view old_middle = before.substr(start, before.size() - start - end);
  const std::string_view new_middle = after.substr(start, after.size() - start - end);
  const std::size_t prefix = lines_in(before.substr(0, start));
  std::vector<Run> runs;
  append_run(runs, EditKind::keep, 0, 0, prefix);
  const std::size_t n = lines_in(old_middle), m = lines_in(new_middle);
  // No script shorter than the difference of the line counts exists, so beyond the search's
  // limit the middles need not even be split.
  const std::size_t apart = n > m ? n - m : m - n;
  bool searched = false;
  if (apart <= MAX_SHORTEST_EDITS && n > 0 && m > 0) {
    const std::vector<Edit> edits = diff_lines(split_lines(old_middle), split_lines(new_middle));
    for (const Edit& edit : edits) {
      append_run(runs, edit.kind, prefix + edit.old_index, prefix + edit.new_index, 1);
    }
    searched = true;
  }
  if (!searched) {
    append_run(runs, EditKind::remove, prefix, prefix, n);
    append_run(runs, EditKind::add, prefix + n, prefix, m);
  }
  const std::size_t suffix = lines_in(before.substr(before.size() - end));
  append_run(runs, EditKind::keep, prefix + n, prefix + m, suffix);
  return runs;
}

// The lines of a text read forward only, as the hunks need them in order.
class LineCursor {
 public:
  explicit LineCursor(std::string_view text) : text_(text) {}

  // The line with this index; indexes never go back.
  std::string_view at(std::size_t index) {
    while (line_ < index) next();
    const std::size_t end = text_.find('\n', pos_);
    return text_.substr(pos_, end == std::string_view::npos ? text_.size() - pos_ : end + 1 - pos_);
  }

 private:
  void next() {
    const std::size_t end = text_.find('\n', pos_);
    pos_ = end == std::string_view::npos ? text_.size() : end + 1;
    ++line_;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t line_ = 0;
};

}  // namespace

DiffCounts unified_diff(std::string_view before, std::string_view after,
                        std::string_view before_name, std::string_view after_name,
                        const std::function<void(const DiffLine&)>& sink, std::size_t context) {
  DiffCounts counts;
  if (before == after) return counts;
  const std::vector<Run> runs = edit_runs(before, after);
  for (const Run& run : runs) {
    if (run.kind == EditKind::add) counts.added += run.count;
    if (run.kind == EditKind::remove) counts.removed += run.count;
  }
  if (counts.added == 0 && counts.removed == 0) return counts;

  using Kind = DiffLine::Kind;
  sink({Kind::header, "--- " + std::string(before_name)});
  sink({Kind::header, "+++ " + std::string(after_name)});
  const auto put = [&sink](Kind kind, char sign, std::string_view line) {
    const bool ended = !line.empty() && line.back() == '\n';
    sink({kind, sign + std::string(ended ? line.substr(0, line.size() - 1) : line)});
    if (!ended) sink({Kind::no_newline, "\\ No newline at end of file"});
  };
  LineCursor old_lines(before), new_lines(after);
  const auto is_keep = [&runs](std::size_t r) { return runs[r].kind == EditKind::keep; };
  std::size_t r = 0;
  while (true) {
    while (r < runs.size() && is_keep(r)) ++r;
    if (r == runs.size()) break;
    const std::size_t first = r;
    std::size_t last = r;
    // A hunk goes on while the unchanged run to the next change is short enough for the two
    // contexts to touch.
    for (std::size_t q = r + 1; q < runs.size(); ++q) {
      if (!is_keep(q)) {
        last = q;
      } else if (q + 1 == runs.size() || runs[q].count > 2 * context) {
        break;
      }
    }
    const std::size_t lead = first > 0 ? std::min(context, runs[first - 1].count) : 0;
    const std::size_t trail = last + 1 < runs.size() ? std::min(context, runs[last + 1].count) : 0;
    const std::size_t old_from = runs[first].old_start - lead;
    const std::size_t new_from = runs[first].new_start - lead;
    const std::size_t old_to = runs[last].old_start + old_count(runs[last]) + trail;
    const std::size_t new_to = runs[last].new_start + new_count(runs[last]) + trail;
    sink({Kind::hunk, "@@ -" + range_of(old_from, old_to - old_from) + " +" +
                          range_of(new_from, new_to - new_from) + " @@"});
    for (std::size_t i = 0; i < lead; ++i) put(Kind::context, ' ', old_lines.at(old_from + i));
    for (std::size_t q = first; q <= last; ++q) {
      const Run& run = runs[q];
      for (std::size_t i = 0; i < run.count; ++i) {
        switch (run.kind) {
          case EditKind::keep:
            put(Kind::context, ' ', old_lines.at(run.old_start + i));
            break;
          case EditKind::remove:
            put(Kind::removed, '-', old_lines.at(run.old_start + i));
            break;
          case EditKind::add:
            put(Kind::added, '+', new_lines.at(run.new_start + i));
            break;
        }
      }
    }
    const std::size_t after_last = runs[last].old_start + old_count(runs[last]);
    for (std::size_t i = 0; i < trail; ++i) put(Kind::context, ' ', old_lines.at(after_last + i));
    r = last + 1;
  }
  return counts;
}

TextDiff unified_diff(std::string_view before, std::string_view after, std::string_view before_name,
                      std::string_view after_name, std::size_t context) {
  TextDiff diff;
  const DiffCounts counts = unified_diff(
      before, after, before_name, after_name,
      [&diff](const DiffLine& line) { diff.lines.push_back(line); }, context);
  diff.added = counts.added;
  diff.removed = counts.removed;
  return diff;
}

}  // namespace zpx::compiler
