#pragma once

#include <chrono>
#include <string_view>

namespace tovinex {

// Writes bytes to a pipe whose reader is another program. Gives up once
// patience has passed in all, so that a reader that stops reading, or reads
// slowly, costs the program that long at most rather than blocking it for
// good. True when all went.
bool WriteToReader(int fd, std::string_view bytes, std::chrono::milliseconds patience);

}  // namespace tovinex
