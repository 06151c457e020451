#include "DialogLook.h"

namespace tovinex {

// The desktop's own style and colours, which its platform theme gives.
void UseDialogLook(QApplication& /*application*/) {}

}  // namespace tovinex
