#include "SpinArrows.h"

namespace tovinex {

// The desktop's style scales its arrows with the button already.
void DrawArrowToScale(QToolButton& /*button*/) {}

}  // namespace tovinex
