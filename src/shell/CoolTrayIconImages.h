#pragma once
// The program's pictures, drawn from SVG at whatever size and scale the
// desktop asks for.

#include <QIcon>

#include "TrayPort.h"

namespace tovinex {

inline constexpr int kTrayImageCount = 4;

// The tray's face for an image index, IdleImage to BusyImage.
QIcon TrayImageIcon(TrayImage image);

// The program's own icon, for its windows.
QIcon ApplicationIcon();

}  // namespace tovinex
