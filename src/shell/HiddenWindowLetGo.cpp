#include "HiddenWindow.h"

namespace tovinex {

// Nothing finds the program by its window here, and the X server's or the
// compositor's copy of it is most of what a hidden window costs.
bool HiddenWindowReleased() { return true; }

}  // namespace tovinex
