#pragma once

#include <QString>

namespace tovinex::test {

// The clipboard's text as a program that pastes Unicode gets it from the
// system, line ends as they are.
QString PastedText();
// Empties the system's clipboard.
void ClearClipboard();

}  // namespace tovinex::test
