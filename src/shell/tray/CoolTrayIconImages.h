#pragma once
// The program's pictures, the faces of the tray and the program's own icon.

#include <QIcon>

#include "TrayPort.h"

namespace tovinex {

inline constexpr int kTrayImageCount = 4;

// The tray's face for an image index, IdleImage to BusyImage.
QIcon TrayImageIcon(TrayImage image);

// The program's own icon, for its windows.
QIcon ApplicationIcon();

}  // namespace tovinex
