#include "CaretClearance.h"

namespace tovinex {

// The desktop's font engine leaves the cursor clear of the text at every scale.
void KeepCaretClearOfText(QLineEdit& /*editor*/) {}

}  // namespace tovinex
