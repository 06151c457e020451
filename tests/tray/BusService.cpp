/*
 * Puts an object and its name on a bus connection of its own and moves the object to a worker
 * thread; the destructor withdraws both from the bus before it stops that thread.
 */
#include "BusService.h"

#include <atomic>
#include <stdexcept>

namespace tovinex::test {

BusService::BusService(const QString& name, const QString& path, QObject* object)
    : name_(name), path_(path), object_(object) {
  static std::atomic<int> count;
  connectionName_ = QStringLiteral("test-service-%1").arg(++count);
  QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName_);
  if (!bus.registerObject(path_, object_,
                          QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties) ||
      !bus.registerService(name_)) {
    // The destructor does not run when the constructor throws, so the object taken over is deleted
    // here.
    delete object_;
    QDBusConnection::disconnectFromBus(connectionName_);
    throw std::runtime_error("cannot serve " + name_.toStdString());
  }
  object_->moveToThread(&thread_);
  thread_.start();
}

BusService::~BusService() {
  QDBusConnection bus = Connection();
  bus.unregisterService(name_);
  bus.unregisterObject(path_);
  QDBusConnection::disconnectFromBus(connectionName_);
  thread_.quit();
  thread_.wait();
  // The thread has finished by now, so the object can be deleted from this one.
  delete object_;
}

}  // namespace tovinex::test
