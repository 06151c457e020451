#pragma once
// The bytes of an INI file as the Windows profile-string functions see them,
// so that a file written by either side reads alike. Pure functions: no files.
//
// Lines end at CR, LF or CR LF and are trimmed of tab, LF, VT, FF, CR, space
// and 0x1A. A trimmed line starting with "[" and holding a "]" opens a section
// named by the trimmed text up to the last "]"; one starting with ";" is a
// comment; any other holds a key, split from its value at the first "=".
// Section and key names compare trimmed and ASCII case-insensitively; only the
// first section of a name is searched, and the first key in it wins. Empty
// names never match. A UTF-8 byte-order mark is not recognised.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tovinex {

// A read returns no more bytes of a value than this.
inline constexpr std::size_t kMaxProfileValueLength = 2047;

// The value of key in section, trimmed, with one outer pair of matching quotes
// (' or ") removed and cut to kMaxProfileValueLength bytes. Nothing when the
// section or the key is missing or the key's line has no "=".
std::optional<std::string> ReadProfileString(std::string_view text, std::string_view section,
                                             std::string_view key);

// text with key in section set to value; every other byte stays. An existing
// key's line becomes key=value (the key spelled as the file has it, the line
// end kept); a new key goes after the last non-blank line of its section; a
// new section goes at the end of the text. value must hold no line end.
std::string WriteProfileString(std::string_view text, std::string_view section, std::string_view key,
                               std::string_view value);

}  // namespace tovinex
