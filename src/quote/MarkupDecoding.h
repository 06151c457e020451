#pragma once

#include <string>
#include <string_view>

namespace tovinex {

// Replaces occurrences of search with repl exactly as if the first occurrence
// were replaced over and over, each search restarting at position 1: an
// occurrence that a replacement forms with the bytes around it is replaced too
// ("&amp;amp;" with "&amp;" -> "&" yields "&"). Runs in linear time.
// repl must be shorter than search, so that the replacing comes to an end.
std::string ReplaceAll(std::string text, std::string_view search, std::string_view repl);

// Turns a quote body's line-break tags and character entities into plain
// Windows-1251 text: line breaks become a lone CR, unknown tags and entities
// stay as written.
std::string DecodeMarkup(std::string text);

}  // namespace tovinex
