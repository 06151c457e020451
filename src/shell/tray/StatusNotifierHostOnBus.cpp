#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QSystemTrayIcon>

#include "StatusNotifierHost.h"

namespace tovinex {
namespace {

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");

QDBusMessage AskWhetherAHostIsRegistered() {
  QDBusMessage get = QDBusMessage::createMethodCall(
      kWatcher, kWatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  get << kWatcher << QStringLiteral("IsStatusNotifierHostRegistered");
  return get;
}

bool SaysAHostIsRegistered(const QDBusMessage& reply) {
  return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
         reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

}  // namespace

// An XEmbed tray, for Qt on X11; asked afresh, as one may start later.
bool SystemTrayAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

StatusNotifierHostWatch::StatusNotifierHostWatch(QObject* parent) : QObject(parent) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  // Listening before asking, so that a tray registering in between is heard.
  connect(this, &StatusNotifierHostWatch::Registered, this, [this] {
    ++heard_;
    registered_ = true;
  });
  connect(this, &StatusNotifierHostWatch::Unregistered, this, &StatusNotifierHostWatch::Ask);
  bus.connect(QString(), kWatcherPath, kWatcher, QStringLiteral("StatusNotifierHostRegistered"), this,
              SIGNAL(Registered()));
  bus.connect(QString(), kWatcherPath, kWatcher, QStringLiteral("StatusNotifierHostUnregistered"), this,
              SIGNAL(Unregistered()));
  auto* owner = new QDBusServiceWatcher(kWatcher, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
  connect(owner, &QDBusServiceWatcher::serviceOwnerChanged, this,
          [this](const QString&, const QString&, const QString& newOwner) {
            if (!newOwner.isEmpty()) {
              Ask();
              return;
            }
            ++heard_;
            registered_ = false;
          });
  // Qt asks the same, waiting, when it makes the first tray icon, and its
  // answer holds for the run: the icon's clicks and balloons follow it.
  registered_ = bus.interface()->isServiceRegistered(kWatcher) &&
                SaysAHostIsRegistered(bus.call(AskWhetherAHostIsRegistered(), QDBus::Block, 3000));
}

void StatusNotifierHostWatch::Ask() {
  const unsigned asking = ++heard_;
  auto* answer = new QDBusPendingCallWatcher(
      QDBusConnection::sessionBus().asyncCall(AskWhetherAHostIsRegistered()), this);
  connect(answer, &QDBusPendingCallWatcher::finished, this, [this, answer, asking] {
    answer->deleteLater();
    if (asking != heard_) return;
    const bool was = registered_;
    registered_ = SaysAHostIsRegistered(answer->reply());
    if (registered_ && !was) emit Registered();
  });
}

}  // namespace tovinex
