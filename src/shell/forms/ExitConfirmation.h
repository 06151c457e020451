#pragma once

#include <QMessageBox>
#include <memory>

namespace tovinex {

// The question asked before the program ends: centred on the screen,
// "&Yes" the default (Enter, Y) and "&No" the answer to Escape, N and the
// close box. It stands above every window of the program; parent only
// chooses the screen. Built apart from asking so that it can be looked at.
std::unique_ptr<QMessageBox> CreateExitConfirmation(QWidget* parent);

// Asks it, modal to the program's windows; true only for Yes. Asked while it
// is already up, it brings the open question to the front and answers false.
bool ConfirmExit(QWidget* parent);

// Asks it at the end of the desktop session. Asked while it is already up, it
// brings the open question to the front and waits for its answer, in a loop
// nested in the question's own; that answer then goes to the session end
// alone, and the asking that opened it is answered false.
bool ConfirmSessionEnd(QWidget* parent);

}  // namespace tovinex
