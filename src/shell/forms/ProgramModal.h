#pragma once

class QMessageBox;

namespace tovinex {

// Runs a message box modal to the program's windows and returns its result
// (the standard button pressed, as QMessageBox::exec does). The program's
// windows, the main window, the About window and boxes already up, are
// disabled while it is up, as Windows does for a message box, and take their
// focus back afterwards. Qt's own application modality would also block the
// tray icon's window, so that its menu and double-click did nothing behind
// the box; the tray stays usable here. The box has no parent.
int ExecModalToProgramWindows(QMessageBox& box);

// Leaves the box enabled under any box run modal after it: a box that others
// may wait on to be answered (the exit question, which the end of the
// session waits for) must not be shut off by one that waits on them.
void KeepAnswerableOverOtherBoxes(QMessageBox& box);

}  // namespace tovinex
