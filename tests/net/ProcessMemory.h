#pragma once

#include <cstddef>

namespace tovinex {

// Resident memory of this process, from /proc/self/status, in KiB.
std::size_t ResidentKib();
// The highest resident memory since the last ResetPeakResident (or start).
std::size_t PeakResidentKib();
// Hands the free heap back to the system, so that memory used again counts as
// resident once more, and starts a new peak at the present resident memory;
// false where the kernel does not allow it.
bool ResetPeakResident();

}  // namespace tovinex
