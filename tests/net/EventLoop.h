#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "PageFetcher.h"

namespace tovinex {

// Runs the event loop until condition holds or the time is up; false when
// the time ran out.
bool SpinUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds limit = std::chrono::seconds(10));

// Runs the event loop for the given time.
void SpinFor(std::chrono::milliseconds time);

// One Get, waited for on the event loop. Fails the test when done runs inside
// Get, more than once, or not at all within the time limit.
std::optional<std::string> Fetch(PageFetcher& fetcher, const std::string& path,
                                 std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace tovinex
