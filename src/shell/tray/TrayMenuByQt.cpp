#include <QMenu>
#include <QSystemTrayIcon>

#include "TrayMenu.h"

namespace tovinex {

// Qt opens it, or hands it to a StatusNotifier tray that shows it itself.
void AttachTrayMenu(QSystemTrayIcon& icon, QMenu* menu) { icon.setContextMenu(menu); }

}  // namespace tovinex
