#pragma once

#include <QByteArray>

namespace tovinex {

// The Qt platform plugin to ask for, from the session's QT_QPA_PLATFORM,
// WAYLAND_DISPLAY and DISPLAY; empty to leave Qt's own choice. A Wayland
// session with an X server beside it (Xwayland) gets X11 first, with Wayland
// behind it should the X server not answer: a desktop such as GNOME forwards
// an X11 program's copy to Wayland programs whatever has the focus, and has
// no clipboard tool protocol for a Wayland program that lacks it. A platform
// the user named is kept.
QByteArray QtPlatformFor(const QByteArray& qtPlatform, const QByteArray& waylandDisplay,
                         const QByteArray& display);

// Makes that choice for this process; before the application object exists.
void ChooseWindowSystem();

}  // namespace tovinex
