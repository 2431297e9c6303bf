#include "ai/tail_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zpx::ai {
namespace {

struct TailCase {
  const char* name;
  std::size_t limit;
  std::vector<std::string> pieces;
  std::string kept;
};

void PrintTo(const TailCase& c, std::ostream* out) { *out << c.name; }

class TailBufferTest : public ::testing::TestWithParam<TailCase> {};

TEST_P(TailBufferTest, KeepsTheLastBytes) {
  TailBuffer tail(GetParam().limit);
  std::size_t total = 0;
  for (const std::string& piece : GetParam().pieces) {
    tail.append(piece);
    total += piece.size();
  }
  EXPECT_EQ(tail.total(), total);
  EXPECT_EQ(tail.take(), GetParam().kept);
  EXPECT_EQ(tail.take(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TailBufferTest,
    ::testing::Values(TailCase{"nothing", 4, {}, ""}, TailCase{"under_the_limit", 4, {"ab"}, "ab"},
                      TailCase{"exactly_the_limit", 4, {"ab", "cd"}, "abcd"},
                      TailCase{"one_piece_longer", 4, {"abcdefg"}, "defg"},
                      TailCase{"small_pieces_past_it", 4, {"ab", "cd", "e", "fg"}, "defg"},
                      TailCase{"a_long_piece_after_short_ones", 3, {"a", "b", "cdefgh"}, "fgh"},
                      TailCase{"short_after_a_long_one", 3, {"abcdef", "g"}, "efg"},
                      TailCase{"zero_limit_keeps_one", 0, {"abc"}, "c"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TailBuffer, AMillionSmallPiecesKeepOnlyTheEnd) {
  TailBuffer tail(1000);
  std::string expected;
  for (int i = 0; i < 1000000; ++i) tail.append(std::to_string(i % 10));
  for (int i = 1000000 - 1000; i < 1000000; ++i) expected += std::to_string(i % 10);
  EXPECT_EQ(tail.total(), 1000000u);
  EXPECT_EQ(tail.take(), expected);
}

}  // namespace
}  // namespace zpx::ai
