// Differences between two texts line by line: Myers' shortest edit script and its unified form.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zpx::compiler {

// One step of an edit script: a line both texts share, one only the old has, one only the new.
enum class EditKind { keep, remove, add };

struct Edit {
  EditKind kind;
  std::size_t old_index;  // the old line kept or removed; for an addition, the old lines before it
  std::size_t new_index;  // the new line kept or added; for a removal, the new lines before it

  friend bool operator==(const Edit&, const Edit&) = default;
};

// Beyond this many differences between the texts' unshared middles, or once the search has
// compared a few times as many lines as the middles hold, the rest of the middles is given as
// removed and added whole: the script stays valid, only no longer the shortest, and time and
// memory stay bounded for texts that have next to nothing in common.
inline constexpr std::size_t MAX_SHORTEST_EDITS = 1024;

// An edit script that turns `before` into `after` in order, the shortest there is (Myers, "An
// O(ND) difference algorithm", 1986) up to MAX_SHORTEST_EDITS differences. Where removals and
// additions meet, the removals come first.
std::vector<Edit> diff_lines(const std::vector<std::string_view>& before,
                             const std::vector<std::string_view>& after);

// The lines of a text, each with its line feed; a last line without one is a line too.
std::vector<std::string_view> split_lines(std::string_view text);

struct DiffLine {
  enum class Kind { header, hunk, context, removed, added, no_newline };
  Kind kind;
  std::string text;  // as printed, its sign included, without a line end
};

struct TextDiff {
  std::vector<DiffLine> lines;  // empty when the texts are the same
  std::size_t added = 0;
  std::size_t removed = 0;
};

struct DiffCounts {
  std::size_t added = 0;
  std::size_t removed = 0;
};

// The unified diff from `before` to `after`: the headers "--- {before_name}" and
// "+++ {after_name}", then hunks "@@ -start,count +start,count @@" with `context` unchanged
// lines around each change, and "\ No newline at end of file" after a last line without one.
TextDiff unified_diff(std::string_view before, std::string_view after, std::string_view before_name,
                      std::string_view after_name, std::size_t context = 3);

// The same diff given line by line to `sink`, in order, nothing when the texts are the same;
// returns its counts. Memory stays near the texts' own size: the shared start and end are
// found on the bytes, only the middles between them are split into lines, and middles whose
// line counts differ by more than MAX_SHORTEST_EDITS are not split at all.
DiffCounts unified_diff(std::string_view before, std::string_view after,
                        std::string_view before_name, std::string_view after_name,
                        const std::function<void(const DiffLine&)>& sink, std::size_t context = 3);

}  // namespace zpx::compiler
