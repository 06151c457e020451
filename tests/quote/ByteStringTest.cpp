/*
 * Runs tables of literal cases through the byte-string helpers. Positions count from 1, which
 * leaves 0 free to mean "not found", and remove and insert edit the string they are given, so the
 * tests look at the argument afterwards.
 */
#include "ByteString.h"

#include <gtest/gtest.h>

namespace tovinex {
namespace {

TEST(ByteString, FindIsOneBasedAndZeroWhenAbsentOrEmpty) {
  struct Case {
    std::string s, x;
    int expected;
  };
  const Case cases[] = {
      {"abcabc", "abc", 1},
      {"abcabc", "cab", 3},
      {"abc", "c", 3},
      {"abc", "abcd", 0},
      {"abc", "x", 0},
      {"", "a", 0},
      {"abc", "", 0},
      {"", "", 0},
      {std::string("a\0b", 3), std::string("\0b", 2), 2},  // NUL is an ordinary byte
  };
  for (const auto& c : cases) EXPECT_EQ(find(c.s, c.x), c.expected) << '"' << c.s << "\" / \"" << c.x << '"';
}

TEST(ByteString, RemoveIgnoresDegeneratePositionsAndCutsLongCounts) {
  struct Case {
    std::string s;
    int i, n;
    std::string expected;
  };
  // Removing 3 bytes at position 2 of "abcdef" takes "bcd" and leaves "aef". A count past the end
  // stops at the end, but a position outside 1 to 6 changes nothing.
  const Case cases[] = {
      {"abcdef", 2, 3, "aef"},
      {"abcdef", 1, 1, "bcdef"},
      {"abcdef", 6, 1, "abcde"},
      {"abcdef", 4, 100, "abc"},
      {"abcdef", 1, 6, ""},
      {"abcdef", 0, 2, "abcdef"},
      {"abcdef", -3, 2, "abcdef"},
      {"abcdef", 7, 1, "abcdef"},
      {"abcdef", 2, 0, "abcdef"},
      {"abcdef", 2, -1, "abcdef"},
      {"", 1, 1, ""},
  };
  // Taken by value, since remove edits its string and the table is const.
  for (auto c : cases) {
    remove(c.s, c.i, c.n);
    EXPECT_EQ(c.s, c.expected) << "i=" << c.i << " n=" << c.n;
  }
}

TEST(ByteString, InsertClampsThePosition) {
  struct Case {
    std::string s;
    int i;
    std::string x, expected;
  };
  // Position 4 of "abc" is just past the end and appends; 9 is lowered to 4, and 0 and -5 are
  // raised to 1.
  const Case cases[] = {
      {"abc", 1, "X", "Xabc"}, {"abc", 2, "X", "aXbc"},  {"abc", 4, "X", "abcX"}, {"abc", 9, "X", "abcX"},
      {"abc", 0, "X", "Xabc"}, {"abc", -5, "X", "Xabc"}, {"", 1, "X", "X"},       {"abc", 2, "", "abc"},
  };
  for (auto c : cases) {
    insert(c.s, c.i, c.x);
    EXPECT_EQ(c.s, c.expected) << "i=" << c.i;
  }
}

TEST(ByteString, LengthCountsBytes) {
  EXPECT_EQ(length(""), 0);
  EXPECT_EQ(length("\xCF\xF0\xE8"), 3);
  EXPECT_EQ(length(std::string(5, '\0')), 5);
}

}  // namespace
}  // namespace tovinex
