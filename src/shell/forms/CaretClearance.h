#pragma once

class QLineEdit;

namespace tovinex {

// Keeps a line edit's text cursor clear of the character before it at every
// scale of the monitor, as at 96 dots per inch.
void KeepCaretClearOfText(QLineEdit& editor);

}  // namespace tovinex
