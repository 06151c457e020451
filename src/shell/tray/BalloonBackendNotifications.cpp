#include "BalloonBackend.h"

#include <QDBusConnection>

#include "DBusNotificationBalloon.h"
#include "QtBalloon.h"

namespace tovinex {

std::unique_ptr<BalloonBackend> MakeBalloonBackend(QSystemTrayIcon* tray, bool statusNotifierTray) {
  const QDBusConnection bus = QDBusConnection::sessionBus();
  if (const auto capabilities = DBusNotificationBalloon::Probe(bus))
    if (capabilities->actions || statusNotifierTray || !tray)
      return std::make_unique<DBusNotificationBalloon>(bus, *capabilities);
  if (!tray) return nullptr;
  return std::make_unique<QtBalloon>(*tray);
}

}  // namespace tovinex
