// Windows: the shell's own balloon tips, which Qt shows through the
// notification area.
#include "BalloonBackend.h"

#include "QtBalloon.h"

namespace tovinex {

std::unique_ptr<BalloonBackend> MakeBalloonBackend(QSystemTrayIcon* tray, bool /*statusNotifierTray*/) {
  if (!tray) return nullptr;
  return std::make_unique<QtBalloon>(*tray);
}

}  // namespace tovinex
