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

}  // namespace tovinex
