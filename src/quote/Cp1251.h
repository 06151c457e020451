#pragma once
// Windows-1251, the program's inner text form, and Unicode, the form of the
// desktop's edges (labels, balloons, the clipboard). The mapping is the
// windows-1251 index of the WHATWG Encoding Standard.

#include <string>
#include <string_view>

namespace tovinex {

char16_t Cp1251ToUnicode(unsigned char byte);

// Both directions work on UTF-16, the form QString holds.
std::u16string Cp1251ToUtf16(std::string_view text);

// A character Windows-1251 has no byte for becomes "?".
std::string Utf16ToCp1251(std::u16string_view text);

}  // namespace tovinex
