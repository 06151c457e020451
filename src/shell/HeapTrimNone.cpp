#include "HeapTrim.h"

namespace tovinex {

void TrimHeap() {}

}  // namespace tovinex
