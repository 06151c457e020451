#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QSystemTrayIcon>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "StatusNotifierHost.h"

namespace tovinex {
namespace {

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
constexpr int kBusWait = 250;  // milliseconds; the bus daemon answers at once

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

StatusNotifierHostWatch::StatusNotifierHostWatch(StatusNotifierTimings timings, QObject* parent)
    : QObject(parent), timings_(timings), wait_(timings.firstWait) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    answered_ = true;
    return;
  }
  // Listening before asking, so that a tray registering in between is heard.
  connect(this, &StatusNotifierHostWatch::Registered, this, [this] {
    ++heard_;
    registered_ = true;
    if (!std::exchange(answered_, true)) emit FirstAnswer();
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
            Settle(false);
          });
  // Only the watcher may be slow to answer, not the bus: where no watcher
  // is, that is known at once, and the icon need not wait for it.
  QDBusMessage owned = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
  owned << kWatcher;
  const QDBusMessage reply = bus.call(owned, QDBus::Block, kBusWait);
  if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().value(0).toBool())
    Settle(false);
  else
    Ask();
}

void StatusNotifierHostWatch::Ask() {
  const unsigned asking = ++heard_;
  auto* answer = new QDBusPendingCallWatcher(
      QDBusConnection::sessionBus().asyncCall(AskWhetherAHostIsRegistered(), static_cast<int>(wait_.count())),
      this);
  connect(answer, &QDBusPendingCallWatcher::finished, this, [this, answer, asking] {
    answer->deleteLater();
    if (asking != heard_) return;
    const QDBusMessage reply = answer->reply();
    if (reply.type() != QDBusMessage::ErrorMessage) {
      Settle(SaysAHostIsRegistered(reply));
      return;
    }
    const QString error = reply.errorName();
    if (error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        error == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")) {
      Settle(false);  // no watcher; its coming is heard
    } else if (error == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
               error == QLatin1String("org.freedesktop.DBus.Error.Timeout")) {
      // Busy, as at login: asked again, and given longer.
      wait_ = std::min(wait_ * 2, timings_.longestWait);
      Ask();
    } else {
      QTimer::singleShot(timings_.retryDelay, this, [this, asking] {
        if (asking == heard_) Ask();
      });
    }
  });
}

void StatusNotifierHostWatch::Settle(bool registered) {
  const bool was = registered_;
  registered_ = registered;
  if (!std::exchange(answered_, true)) emit FirstAnswer();
  if (registered_ && !was) emit Registered();
}

}  // namespace tovinex
