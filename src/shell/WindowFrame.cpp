#include "WindowFrame.h"

#include <QWidget>
#include <QWindow>

namespace tovinex {

// Windows frames a window itself and Qt asks it each time.
QMargins WindowFrame(const QWidget& window) {
  return window.windowHandle() ? window.windowHandle()->frameMargins() : QMargins();
}

}  // namespace tovinex
