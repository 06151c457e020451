#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QThread>

namespace tovinex::test {

// Serves an object under a well-known name on a session-bus connection and
// from a thread of its own, so that the code under test may call it with
// blocking calls from the test's thread.
class BusService {
 public:
  // Takes the object; it must have no parent.
  BusService(const QString& name, const QString& path, QObject* object);
  ~BusService();
  BusService(const BusService&) = delete;
  BusService& operator=(const BusService&) = delete;

  // For signals the service sends.
  QDBusConnection Connection() const { return QDBusConnection(connectionName_); }

 private:
  QString name_;
  QString path_;
  QString connectionName_;
  QObject* object_;
  QThread thread_;
};

}  // namespace tovinex::test
