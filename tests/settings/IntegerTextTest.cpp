/*
 * Checks the integer parser against a table of accepted and refused texts. The result is optional,
 * so a text that is no number, or one out of range, stays distinct from a real 0.
 */
#include "IntegerText.h"

#include <gtest/gtest.h>

#include <limits>

namespace tovinex {
namespace {

TEST(IntegerText, ReadsTheDecimalAndHexadecimalFormsAndNothingElse) {
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  struct Case {
    const char* text;
    std::optional<std::int32_t> expected;
  };
  // Up to 32 bits of hexadecimal are taken as a bit pattern, so "$FFFFFFFF" is -1 and "$80000000"
  // the minimum, while decimal 2147483648 is one too large. Leading zeros do not count:
  // "$000000010" has nine digits and is still 16. Blanks may lead but not follow.
  const Case cases[] = {
      {"5", 5},
      {"007", 7},
      {"+5", 5},
      {"-5", -5},
      {" 12", 12},  // leading blanks a quoted value kept
      {"2147483647", kMax},
      {"-2147483648", kMin},
      {"0x0A", 10},
      {"0X0a", 10},
      {"$FF", 255},
      {"$ff", 255},
      {"x10", 16},
      {"X10", 16},
      {"-$10", -16},
      {"-0x10", -16},
      {"0x7FFFFFFF", kMax},
      {"$FFFFFFFF", -1},
      {"$80000000", kMin},
      {"$000000010", 16},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999", std::nullopt},
      {"$100000000", std::nullopt},
      {"0x", std::nullopt},
      {"$", std::nullopt},
      {"x", std::nullopt},
      {"-", std::nullopt},
      {"+", std::nullopt},
      {"", std::nullopt},
      {"five", std::nullopt},
      {"true", std::nullopt},
      {"1.5", std::nullopt},
      {"1,5", std::nullopt},
      {"1e3", std::nullopt},
      {"5a", std::nullopt},
      {"5 ", std::nullopt},
      {"\t5", std::nullopt},
      {"- 5", std::nullopt},
      {"--5", std::nullopt},
      {"$FG", std::nullopt},
      {"0x-5", std::nullopt},
      {"$0x5", std::nullopt},
  };
  // The quotes in the message make blanks and an empty text visible.
  for (const auto& c : cases) EXPECT_EQ(ParseInteger(c.text), c.expected) << '"' << c.text << '"';
}

}  // namespace
}  // namespace tovinex
