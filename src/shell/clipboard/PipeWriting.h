#pragma once

#include <chrono>
#include <string_view>

namespace tovinex {

// Writes bytes to a pipe whose reader is another program. Waits for room at
// most patience at a time, so that a reader that stops reading costs the
// program that long rather than blocking it for good. True when all went.
bool WriteToReader(int fd, std::string_view bytes, std::chrono::milliseconds patience);

}  // namespace tovinex
