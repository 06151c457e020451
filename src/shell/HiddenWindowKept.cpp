/*
 * Gives the fixed answer that keeps the native window while hidden.
 */
#include "HiddenWindow.h"

namespace tovinex {

bool HiddenWindowReleased() { return false; }

}  // namespace tovinex
