#pragma once

class QWindow;

namespace tovinex {

// Puts a window that has just left the stay-on-top layer under the window
// of the program the user has switched to. On Windows leaving that layer puts
// a window above every other one, the newly active program's too; elsewhere
// the window manager keeps the active window above it by itself.
void PutUnderActiveWindow(QWindow& window);

}  // namespace tovinex
