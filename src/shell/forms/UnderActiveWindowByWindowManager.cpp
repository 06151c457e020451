#include "UnderActiveWindow.h"

namespace tovinex {

// The window manager stacks a window that leaves the above layer under the
// active one.
void PutUnderActiveWindow(QWindow& /*window*/) {}

}  // namespace tovinex
