#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSystemTrayIcon>

#include "StatusNotifierHost.h"

namespace tovinex {
namespace {

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");

}  // namespace

// Qt puts the icon on a StatusNotifier tray exactly when the watcher says a
// host is registered, and asks once per process, when the first tray icon is
// made; the same question, asked at the same moment, gives the same answer.
bool StatusNotifierHostRegistered() {
  const QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface()->isServiceRegistered(kWatcher)) return false;
  QDBusMessage get = QDBusMessage::createMethodCall(
      kWatcher, kWatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  get << kWatcher << QStringLiteral("IsStatusNotifierHostRegistered");
  const QDBusMessage reply = bus.call(get, QDBus::Block, 3000);
  return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
         reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

// An XEmbed tray, for Qt on X11; asked afresh, as one may start later.
bool SystemTrayAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

StatusNotifierHostWatch::StatusNotifierHostWatch(QObject* parent) : QObject(parent) {
  QDBusConnection::sessionBus().connect(QString(), kWatcherPath, kWatcher,
                                        QStringLiteral("StatusNotifierHostRegistered"), this,
                                        SIGNAL(Registered()));
}

}  // namespace tovinex
