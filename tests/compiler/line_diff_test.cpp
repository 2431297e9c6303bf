#include "compiler/line_diff.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>

#include "base/text.h"
#include "tests/support/process.h"
#include "tests/support/test_support.h"

namespace zpx::compiler {
namespace {

using Lines = std::vector<std::string_view>;

// A script in a short form: "=a" a kept line, "-a" a removed one, "+a" an added one.
std::string shown(const std::vector<Edit>& edits, const Lines& before, const Lines& after) {
  std::string text;
  for (const Edit& edit : edits) {
    if (!text.empty()) text += " ";
    switch (edit.kind) {
      case EditKind::keep:
        text += "=" + std::string(before.at(edit.old_index));
        break;
      case EditKind::remove:
        text += "-" + std::string(before.at(edit.old_index));
        break;
      case EditKind::add:
        text += "+" + std::string(after.at(edit.new_index));
        break;
    }
  }
  return text;
}

// Replays the script on `before`, checking every index on the way; the result must be `after`.
::testing::AssertionResult replays(const std::vector<Edit>& edits, const Lines& before,
                                   const Lines& after) {
  Lines built;
  std::size_t old_at = 0, new_at = 0;
  for (const Edit& edit : edits) {
    const bool reads_old = edit.kind != EditKind::add, reads_new = edit.kind != EditKind::remove;
    if (edit.old_index != old_at || edit.new_index != new_at) {
      return ::testing::AssertionFailure()
             << "edit at old " << edit.old_index << ", new " << edit.new_index << " where old "
             << old_at << ", new " << new_at << " was due";
    }
    if (edit.kind == EditKind::keep && before.at(old_at) != after.at(new_at)) {
      return ::testing::AssertionFailure()
             << "keeps old line " << old_at << " as new " << new_at << ", which differ";
    }
    if (reads_new) built.push_back(after.at(new_at));
    old_at += reads_old;
    new_at += reads_new;
  }
  if (old_at != before.size()) return ::testing::AssertionFailure() << "old lines left over";
  if (built != after) return ::testing::AssertionFailure() << "does not give the new text";
  return ::testing::AssertionSuccess();
}

std::size_t changes_in(const std::vector<Edit>& edits) {
  return static_cast<std::size_t>(std::count_if(
      edits.begin(), edits.end(), [](const Edit& e) { return e.kind != EditKind::keep; }));
}

// The fewest changes there are: all lines but twice the longest common subsequence.
std::size_t fewest_changes(const Lines& a, const Lines& b) {
  std::vector<std::vector<std::size_t>> lcs(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = a.size(); i-- > 0;) {
    for (std::size_t j = b.size(); j-- > 0;) {
      lcs[i][j] = a[i] == b[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
    }
  }
  return a.size() + b.size() - 2 * lcs[0][0];
}

Lines letters(std::string_view word) {
  Lines lines;
  for (std::size_t i = 0; i < word.size(); ++i) lines.push_back(word.substr(i, 1));
  return lines;
}

struct ScriptRow {
  std::string name;
  std::string before;  // one letter a line
  std::string after;
  std::string script;
};

void PrintTo(const ScriptRow& row, std::ostream* out) { *out << row.name; }

class EditScriptTest : public ::testing::TestWithParam<ScriptRow> {};

TEST_P(EditScriptTest, IsTheShortestWithRemovalsFirst) {
  const Lines before = letters(GetParam().before), after = letters(GetParam().after);
  const std::vector<Edit> edits = diff_lines(before, after);
  EXPECT_TRUE(replays(edits, before, after));
  EXPECT_EQ(shown(edits, before, after), GetParam().script);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, EditScriptTest,
    ::testing::Values(
        ScriptRow{"BothEmpty", "", "", ""}, ScriptRow{"Same", "abc", "abc", "=a =b =c"},
        ScriptRow{"FromNothing", "", "ab", "+a +b"}, ScriptRow{"ToNothing", "ab", "", "-a -b"},
        ScriptRow{"OneLineReplaced", "abc", "aXc", "=a -b +X =c"},
        ScriptRow{"ABlockReplacedShowsTheOldFirst", "abcd", "aXYd", "=a -b -c +X +Y =d"},
        ScriptRow{"InsertedInTheMiddle", "ac", "abc", "=a +b =c"},
        ScriptRow{"RemovedAtTheStart", "abc", "bc", "-a =b =c"},
        ScriptRow{"AddedAtTheEnd", "ab", "abc", "=a =b +c"},
        // The common line in the middle is kept, not the first match.
        ScriptRow{"NothingInCommonButOneLine", "xmy", "pmq", "-x +p =m -y +q"}),
    [](const auto& info) { return info.param.name; });

TEST(EditScriptTest, TheExampleOfTheAlgorithmsPaperTakesFiveChanges) {
  const Lines before = letters("abcabba"), after = letters("cbabac");
  const std::vector<Edit> edits = diff_lines(before, after);
  EXPECT_TRUE(replays(edits, before, after));
  EXPECT_EQ(changes_in(edits), 5u);
}

// Random texts over three kinds of line, where common subsequences abound and greedy shortcuts
// go wrong: every script must replay, be as short as the dynamic programme says, and show no
// removal right after an addition.
TEST(EditScriptTest, RandomTextsGetAShortestValidScript) {
  std::mt19937 random(20261221);
  const std::vector<std::string> kinds = {"a\n", "b\n", "c\n"};
  for (int round = 0; round < 3000; ++round) {
    Lines before, after;
    const auto fill = [&](Lines& lines) {
      const std::size_t size = random() % 14;
      for (std::size_t i = 0; i < size; ++i) lines.push_back(kinds[random() % kinds.size()]);
    };
    fill(before);
    fill(after);
    const std::vector<Edit> edits = diff_lines(before, after);
    ASSERT_TRUE(replays(edits, before, after)) << "round " << round;
    ASSERT_EQ(changes_in(edits), fewest_changes(before, after)) << "round " << round;
    for (std::size_t i = 1; i < edits.size(); ++i) {
      ASSERT_FALSE(edits[i - 1].kind == EditKind::add && edits[i].kind == EditKind::remove)
          << "round " << round << ": " << shown(edits, before, after);
    }
  }
}

std::vector<std::string> numbered(const std::string& prefix, std::size_t count) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < count; ++i) lines.push_back(prefix + std::to_string(i) + "\n");
  return lines;
}

Lines views(const std::vector<std::string>& lines) { return Lines(lines.begin(), lines.end()); }

TEST(EditScriptTest, AFewChangesInALongTextStayTheShortest) {
  std::vector<std::string> old_text = numbered("line ", 20000), new_text = old_text;
  new_text.erase(new_text.begin() + 100);
  new_text.insert(new_text.begin() + 9000, "new\n");
  new_text[15000] = "changed\n";
  const std::vector<Edit> edits = diff_lines(views(old_text), views(new_text));
  EXPECT_TRUE(replays(edits, views(old_text), views(new_text)));
  EXPECT_EQ(changes_in(edits), 4u);
}

// Past the bound of the search the script is still right, only longer than need be.
TEST(EditScriptTest, TextsTooDifferentForTheSearchStillGetAValidScript) {
  std::vector<std::string> old_text = numbered("old ", 1500), new_text = numbered("new ", 1500);
  for (std::size_t i = 0; i < 1500; i += 3) new_text[i] = old_text[i];
  const std::vector<Edit> edits = diff_lines(views(old_text), views(new_text));
  EXPECT_TRUE(replays(edits, views(old_text), views(new_text)));
  EXPECT_GE(changes_in(edits), fewest_changes(views(old_text), views(new_text)));
}

TEST(SplitLinesTest, KeepsEachLineEndAndALastLineWithoutOne) {
  EXPECT_THAT(split_lines(""), ::testing::IsEmpty());
  EXPECT_THAT(split_lines("a\n\nb"), ::testing::ElementsAre("a\n", "\n", "b"));
  EXPECT_THAT(split_lines("a\n"), ::testing::ElementsAre("a\n"));
}

std::string printed(const TextDiff& diff) {
  std::string text;
  for (const DiffLine& line : diff.lines) text += line.text + "\n";
  return text;
}

std::string ten_lines() {
  std::string text;
  for (int i = 1; i <= 10; ++i) text += std::to_string(i) + "\n";
  return text;
}

struct UnifiedRow {
  std::string name;
  std::string before;
  std::string after;
  std::string diff;  // without the two header lines
  std::size_t added;
  std::size_t removed;
};

void PrintTo(const UnifiedRow& row, std::ostream* out) { *out << row.name; }

class UnifiedDiffTest : public ::testing::TestWithParam<UnifiedRow> {};

TEST_P(UnifiedDiffTest, PrintsHunksAsDiffDoes) {
  const UnifiedRow& row = GetParam();
  const TextDiff diff = unified_diff(row.before, row.after, "current/f", "new/f");
  EXPECT_EQ(printed(diff), "--- current/f\n+++ new/f\n" + row.diff);
  EXPECT_EQ(diff.added, row.added);
  EXPECT_EQ(diff.removed, row.removed);
}

INSTANTIATE_TEST_SUITE_P(
    Hunks, UnifiedDiffTest,
    ::testing::Values(
        UnifiedRow{"FromEmpty", "", "a\nb\n", "@@ -0,0 +1,2 @@\n+a\n+b\n", 2, 0},
        UnifiedRow{"ToEmpty", "a\nb\n", "", "@@ -1,2 +0,0 @@\n-a\n-b\n", 0, 2},
        UnifiedRow{"OneLineEachSideHasNoCount", "a\n", "b\n", "@@ -1 +1 @@\n-a\n+b\n", 1, 1},
        UnifiedRow{"ThreeLinesOfContextEachSide", ten_lines(),
                   replace_all(ten_lines(), "5\n", "five\n"),
                   "@@ -2,7 +2,7 @@\n 2\n 3\n 4\n-5\n+five\n 6\n 7\n 8\n", 1, 1},
        // Six unchanged lines between two changes: the two contexts touch, one hunk.
        UnifiedRow{
            "ChangesSixLinesApartShareAHunk", ten_lines() + ten_lines(),
            replace_all(replace_all(ten_lines(), "2\n", "two\n"), "9\n", "nine\n") + ten_lines(),
            "@@ -1,12 +1,12 @@\n 1\n-2\n+two\n 3\n 4\n 5\n 6\n 7\n 8\n-9\n+nine\n 10\n "
            "1\n 2\n",
            2, 2},
        UnifiedRow{"ChangesSevenLinesApartGetTwoHunks", ten_lines(),
                   replace_all(replace_all(ten_lines(), "1\n", "one\n"), "9\n", "nine\n"),
                   "@@ -1,4 +1,4 @@\n-1\n+one\n 2\n 3\n 4\n@@ -6,5 +6,5 @@\n 6\n 7\n 8\n-9\n"
                   "+nine\n 10\n",
                   2, 2},
        UnifiedRow{"AnAdditionAfterTheLastLine", "a\nb\n", "a\nb\nc\n",
                   "@@ -1,2 +1,3 @@\n a\n b\n+c\n", 1, 0},
        UnifiedRow{"ALastLineWithoutItsLineFeed", "a\nb", "a\nb\n",
                   "@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline at end of file\n+b\n", 1, 1},
        // The shared start and end are found on the bytes and cut to whole lines.
        UnifiedRow{"ASharedEndThatBeginsInsideALine", "x\nab\n", "x\nb\n",
                   "@@ -1,2 +1,2 @@\n x\n-ab\n+b\n", 1, 1},
        UnifiedRow{"ASharedStartThatEndsInsideALine", "ab\nc\n", "ac\nc\n",
                   "@@ -1,2 +1,2 @@\n-ab\n+ac\n c\n", 1, 1},
        UnifiedRow{"ALineEndAddedAtTheVeryEnd", "a\nb", "a\nbb\n",
                   "@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline at end of file\n+bb\n", 1, 1},
        UnifiedRow{"AnInsertionBetweenEqualLines", "a\na\na\n", "a\na\nb\na\n",
                   "@@ -1,3 +1,4 @@\n a\n a\n+b\n a\n", 1, 0}),
    [](const auto& info) { return info.param.name; });

TEST(UnifiedDiffTest, TheSameTextsGiveNoLines) {
  const TextDiff diff = unified_diff("a\nb\n", "a\nb\n", "current/f", "new/f");
  EXPECT_THAT(diff.lines, ::testing::IsEmpty());
  EXPECT_EQ(diff.added + diff.removed, 0u);
}

// GNU patch, the reader these diffs are for, must turn the old text into the new one.
TEST(UnifiedDiffTest, GnuPatchAppliesItToTheOldText) {
  zpx::testing::TempDir dir;
  std::mt19937 random(14);
  const std::vector<std::string> kinds = {"x\n", "y\n", "z\n", "\n", "  indented\n"};
  for (int round = 0; round < 40; ++round) {
    std::string before, after;
    for (int i = 0; i < 60; ++i) {
      before += kinds[random() % kinds.size()];
      after += kinds[random() % kinds.size()];
    }
    if (round % 4 == 0) after.pop_back();  // a last line without its line feed
    zpx::testing::write_file(dir / "current/f", before);
    zpx::testing::write_file(dir / "change.diff",
                             printed(unified_diff(before, after, "current/f", "new/f")));
    zpx::testing::ProgramOptions options;
    options.cwd = dir / "current";
    const auto run = zpx::testing::run_program(
        "/usr/bin/patch", {"-p1", "--quiet", "--force", "-i", (dir / "change.diff").string()},
        options);
    ASSERT_EQ(run.exit_status, 0) << "round " << round << "\n" << run.out << run.err;
    ASSERT_EQ(zpx::testing::read_file(dir / "current/f"), after) << "round " << round;
  }
}

// Middles whose line counts differ by more than the search's limit, and long runs of equal lines
// that make the search's snakes long: still a valid diff that patch applies, from a whole-text
// comparison that never splits the larger text into lines.
TEST(UnifiedDiffTest, LargeMiddlesGiveAValidDiffToo) {
  zpx::testing::TempDir dir;
  const std::string many(5000, '\n');
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {"head\n" + many + "tail\n", "head\nnew\ntail\n"},
      {"head\n" + many + "x\n" + many + "tail\n", "head\n" + many + "y\n" + many + "z\n"},
      {many + "a\n" + many, "b\n" + many + "c\n" + many.substr(10)},
  };
  for (const auto& [before, after] : pairs) {
    const TextDiff diff = unified_diff(before, after, "current/f", "new/f");
    ASSERT_FALSE(diff.lines.empty());
    zpx::testing::write_file(dir / "current/f", before);
    zpx::testing::write_file(dir / "change.diff", printed(diff));
    zpx::testing::ProgramOptions options;
    options.cwd = dir / "current";
    const auto run = zpx::testing::run_program(
        "/usr/bin/patch", {"-p1", "--quiet", "--force", "-i", (dir / "change.diff").string()},
        options);
    ASSERT_EQ(run.exit_status, 0) << run.out << run.err;
    EXPECT_TRUE(zpx::testing::read_file(dir / "current/f") == after);
  }
  // Beyond the limit the whole middle goes and comes in one hunk.
  const TextDiff whole = unified_diff("head\n" + many + "tail\n", "head\nnew\ntail\n", "a", "b");
  EXPECT_EQ(whole.removed, 5000u);
  EXPECT_EQ(whole.added, 1u);
  EXPECT_EQ(whole.lines[2].text, "@@ -1,5002 +1,3 @@");
}

// The lines given to a sink are the lines of the collected diff, with the same counts.
TEST(UnifiedDiffTest, TheSinkGetsTheSameLinesInOrder) {
  const std::string before = ten_lines() + ten_lines(), after = replace_all(before, "5\n", "V\n");
  std::vector<DiffLine> streamed;
  const DiffCounts counts =
      unified_diff(before, after, "current/f", "new/f",
                   [&streamed](const DiffLine& line) { streamed.push_back(line); });
  const TextDiff collected = unified_diff(before, after, "current/f", "new/f");
  ASSERT_EQ(streamed.size(), collected.lines.size());
  for (std::size_t i = 0; i < streamed.size(); ++i) {
    EXPECT_EQ(streamed[i].text, collected.lines[i].text) << i;
    EXPECT_EQ(streamed[i].kind, collected.lines[i].kind) << i;
  }
  EXPECT_EQ(counts.added, 2u);
  EXPECT_EQ(counts.removed, 2u);
}

}  // namespace
}  // namespace zpx::compiler
