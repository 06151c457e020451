#pragma once

namespace tovinex {

// Whether the settings window, while hidden, gives its native window and what
// it drew into back to the windowing system, to make them afresh when it
// shows again. On Windows it keeps them: the installer finds a running
// Tovinex by that window, to close it before replacing its files.
bool HiddenWindowReleased();

}  // namespace tovinex
