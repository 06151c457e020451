#pragma once

#include <QMargins>

class QWidget;

namespace tovinex {

// The frame the window manager has put around a shown window, left, top,
// right and bottom, as the window system tells it now; none where it tells
// none, as before the window is first framed.
QMargins WindowFrame(const QWidget& window);

}  // namespace tovinex
