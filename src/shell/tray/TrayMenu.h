#pragma once

class QMenu;
class QSystemTrayIcon;

namespace tovinex {

// Makes menu the one a right click on icon opens, replacing any earlier one;
// menu is not owned, and null leaves the icon without one.
void AttachTrayMenu(QSystemTrayIcon& icon, QMenu* menu);

}  // namespace tovinex
