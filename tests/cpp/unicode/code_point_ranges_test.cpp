#include <gtest/gtest.h>

#include <vector>

#include "unicode/unicode.h"

namespace kirvane::unicode {
namespace {

using Ranges = std::vector<CodePointRange>;

TEST(NormalizeRanges, SortsAndMergesOverlappingAndTouchingRanges) {
  struct Case {
    Ranges input;
    Ranges expected;
  };
  const Case cases[] = {
      {{}, {}},
      {{{5, 9}}, {{5, 9}}},
      {{{10, 20}, {1, 3}}, {{1, 3}, {10, 20}}},
      {{{4, 6}, {1, 3}}, {{1, 6}}},
      {{{1, 10}, {3, 4}, {9, 12}, {1, 2}}, {{1, 12}}},
      {{{0x10FFFF, 0x10FFFF}, {0, 0}, {0x10FFFE, 0x10FFFE}}, {{0, 0}, {0x10FFFE, 0x10FFFF}}},
  };
  for (const Case& c : cases) {
    Ranges ranges = c.input;
    normalize_ranges(ranges);
    EXPECT_EQ(ranges, c.expected);
  }
}

TEST(Contains, FindsTheRangeAroundACodePoint) {
  const Ranges set = {{'a', 'c'}, {'x', 'x'}};
  for (const char32_t c : {U'a', U'b', U'c', U'x'}) EXPECT_TRUE(contains(set, c)) << static_cast<unsigned>(c);
  for (const char32_t c : {U'`', U'd', U'w', U'y'}) EXPECT_FALSE(contains(set, c)) << static_cast<unsigned>(c);
  EXPECT_FALSE(contains({}, U'a'));
}

}  // namespace
}  // namespace kirvane::unicode
