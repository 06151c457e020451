#pragma once

#include <QApplication>

namespace tovinex {

// Gives the program's windows the look they are laid out for; called once,
// before any window is made.
void UseDialogLook(QApplication& application);

}  // namespace tovinex
