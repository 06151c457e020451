#pragma once

#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <vector>

#include "BusService.h"

namespace tovinex::test {

struct NotifyCall {
  uint id;  // the one the server gave
  QString appName;
  uint replacesId;
  QString appIcon;
  QString summary;
  QString body;
  QStringList actions;
  int expireTimeout;
};

// The org.freedesktop.Notifications object: remembers what it is asked.
// Its slots run on the service's thread, the accessors on the test's.
class FakeNotifications : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
 public:
  explicit FakeNotifications(QStringList capabilities) : capabilities_(std::move(capabilities)) {}

  std::vector<NotifyCall> Notified() const;
  std::vector<uint> CloseCalls() const;
  int CapabilityQueries() const;

 public slots:
  QStringList GetCapabilities();
  uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
              const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout);
  void CloseNotification(uint id);

 signals:
  void CloseRequested(uint id);

 private:
  const QStringList capabilities_;
  mutable QMutex mutex_;
  std::vector<NotifyCall> notified_;
  std::vector<uint> closeCalls_;
  int capabilityQueries_ = 0;
  uint lastId_ = 40;
};

// A notification server on the private session bus, and the user's part:
// clicking and closing notifications. A close asked for by a client is
// answered as a real server does, with NotificationClosed reason 3.
class FakeNotificationServer {
 public:
  explicit FakeNotificationServer(QStringList capabilities = {"body", "body-markup", "actions"});

  const FakeNotifications& Calls() const { return *notifications_; }
  void InvokeAction(uint id, const QString& actionKey);
  void Close(uint id, uint reason);

 private:
  FakeNotifications* notifications_;
  std::unique_ptr<BusService> service_;
};

}  // namespace tovinex::test
