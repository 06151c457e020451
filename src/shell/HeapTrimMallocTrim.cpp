/*
 * Asks glibc to return free heap memory, keeping no spare at the top.
 */
#include <malloc.h>

#include "HeapTrim.h"

namespace tovinex {

void TrimHeap() { malloc_trim(0); }

}  // namespace tovinex
