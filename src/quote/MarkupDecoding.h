#pragma once

#include <string>

namespace tovinex {

// Turns a quote body's line-break tags and character entities into plain
// Windows-1251 text: line breaks become a lone CR, unknown tags and entities
// stay as written. Runs in linear time.
std::string DecodeMarkup(std::string text);

}  // namespace tovinex
