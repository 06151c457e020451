#pragma once

namespace tovinex {

// Hands the heap's free pages back to the system. A check frees its page and
// what was built from it, and a hidden window its buffers; glibc keeps such
// memory in the process until asked, other C libraries give it back as they
// see fit.
void TrimHeap();

}  // namespace tovinex
