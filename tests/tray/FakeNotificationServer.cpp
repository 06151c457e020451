/*
 * Plays the notification server: calls from clients are recorded on the service's thread and read
 * from the test's, with a mutex between them, and signals go out over the service's connection. A
 * client's close request runs from CloseNotification through CloseRequested to Close, which sends
 * the answer.
 */
#include "FakeNotificationServer.h"

#include <QDBusMessage>
#include <QMutexLocker>

namespace tovinex::test {
namespace {

const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
constexpr uint kClosedByCall = 3;

}  // namespace

std::vector<NotifyCall> FakeNotifications::Notified() const {
  QMutexLocker lock(&mutex_);
  // The copy is made under the lock, so the caller's list stays as it is while further calls come
  // in.
  return notified_;
}

std::vector<uint> FakeNotifications::CloseCalls() const {
  QMutexLocker lock(&mutex_);
  return closeCalls_;
}

int FakeNotifications::CapabilityQueries() const {
  QMutexLocker lock(&mutex_);
  return capabilityQueries_;
}

QStringList FakeNotifications::GetCapabilities() {
  QMutexLocker lock(&mutex_);
  ++capabilityQueries_;
  return capabilities_;
}

uint FakeNotifications::Notify(const QString& appName, uint replacesId, const QString& appIcon,
                               const QString& summary, const QString& body, const QStringList& actions,
                               const QVariantMap&, int expireTimeout) {
  QMutexLocker lock(&mutex_);
  // A replacing call keeps the id it names; otherwise the counter moves on from 40, so the first
  // new notification gets 41.
  const uint id = replacesId != 0 ? replacesId : ++lastId_;
  notified_.push_back({id, appName, replacesId, appIcon, summary, body, actions, expireTimeout});
  return id;
}

void FakeNotifications::CloseNotification(uint id) {
  {
    // The lock ends before the signal is emitted: a receiver called directly that used an accessor
    // would otherwise wait for this same non-recursive mutex forever.
    QMutexLocker lock(&mutex_);
    closeCalls_.push_back(id);
  }
  emit CloseRequested(id);
}

// The service takes over the object and deletes it, so the plain pointer kept here is valid only
// as long as service_.
FakeNotificationServer::FakeNotificationServer(QStringList capabilities)
    : notifications_(new FakeNotifications(std::move(capabilities))),
      service_(std::make_unique<BusService>(QStringLiteral("org.freedesktop.Notifications"), kPath,
                                            notifications_)) {
  // With the object as context the lambda runs on the thread the object lives on, the service's.
  QObject::connect(notifications_, &FakeNotifications::CloseRequested, notifications_,
                   [this](uint id) { Close(id, kClosedByCall); });
}

void FakeNotificationServer::InvokeAction(uint id, const QString& actionKey) {
  QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("ActionInvoked"));
  signal << id << actionKey;
  service_->Connection().send(signal);
}

void FakeNotificationServer::Close(uint id, uint reason) {
  QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("NotificationClosed"));
  // Both arguments have to be uint, since their types form the signature by which receivers' slots
  // are matched.
  signal << id << reason;
  service_->Connection().send(signal);
}

}  // namespace tovinex::test
