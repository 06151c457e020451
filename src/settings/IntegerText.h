#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tovinex {

// Text read as an integer, as both the settings file's values and the
// interval field's text are read: leading spaces, one optional sign, then
// decimal digits that fit 32 signed bits, or up to 32 bits of hexadecimal
// digits after "$", "x", "X", "0x" or "0X", taken as a bit pattern
// ("$FFFFFFFF" is -1). Nothing for any other text, trailing characters and
// blanks included.
std::optional<std::int32_t> ParseInteger(std::string_view text);

}  // namespace tovinex
