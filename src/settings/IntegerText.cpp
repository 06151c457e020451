/*
 * Turns text into a 32-bit integer by stripping spaces, sign and base prefix in that order, then
 * accumulating the digits in 64 bits against a limit chosen from base and sign.
 */
#include "IntegerText.h"

namespace tovinex {

namespace {

int DigitValue(char c, int base) {
  // Starting at base marks "no digit", since a real digit is always smaller.
  int value = base;
  if (c >= '0' && c <= '9') value = c - '0';
  if (base == 16 && c >= 'a' && c <= 'f') value = c - 'a' + 10;
  if (base == 16 && c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value < base ? value : -1;
}

}  // namespace

std::optional<std::int32_t> ParseInteger(std::string_view text) {
  while (text.starts_with(' ')) text.remove_prefix(1);
  bool negative = false;
  if (text.starts_with('+') || text.starts_with('-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (text.starts_with('$') || text.starts_with('x') || text.starts_with('X')) {
    base = 16;
    text.remove_prefix(1);
  } else if (text.starts_with("0x") || text.starts_with("0X")) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;

  // The largest magnitude each form can hold; the minimum int is the only
  // decimal one past the maximum.
  const std::uint64_t limit = base == 16 ? 0xFFFFFFFFu : negative ? 0x80000000u : 0x7FFFFFFFu;
  std::uint64_t magnitude = 0;
  for (const char c : text) {
    const int digit = DigitValue(c, base);
    if (digit < 0) return std::nullopt;
    magnitude = magnitude * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    // Checking after each digit keeps magnitude within 32 bits before the next multiplication, so
    // a long text cannot wrap around.
    if (magnitude > limit) return std::nullopt;
  }
  // For "-2147483648" the magnitude 0x80000000 negates to the same low 32 bits, the minimum int;
  // "-$1" gives 0xFFFFFFFF, which is -1.
  const auto bits = static_cast<std::uint32_t>(negative ? 0u - magnitude : magnitude);
  return static_cast<std::int32_t>(bits);
}

}  // namespace tovinex
