// A status-notifier watcher that is busy at first, as one may be at login.
// On the session bus of its environment it serves org.kde.StatusNotifierWatcher
// with a tray host registered, but answers whether one is only once the
// given milliseconds have passed since it started; with --error-once its
// first answer is an error. It sends no signals: the host was there before
// anyone asked. It prints "ready" once it holds the name.
//
//     late_status_notifier_watcher MILLISECONDS [--error-once]
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

class LateWatcher : public QDBusVirtualObject {
 public:
  LateWatcher(qint64 late, bool errorOnce) : late_(late), errorOnce_(errorOnce) { clock_.start(); }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() != QLatin1String("org.freedesktop.DBus.Properties") ||
        message.member() != QLatin1String("Get"))
      return false;
    if (errorOnce_ && !std::exchange(erred_, true)) {
      connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"),
                                               QStringLiteral("not ready")));
      return true;
    }
    const QDBusMessage reply = message.createReply(QVariant::fromValue(QDBusVariant(true)));
    QTimer::singleShot(std::max<qint64>(0, late_ - clock_.elapsed()), this,
                       [reply, connection] { connection.send(reply); });
    return true;
  }

  QString introspect(const QString& /*path*/) const override {
    return QStringLiteral(
        "<interface name=\"org.kde.StatusNotifierWatcher\">"
        "<property name=\"IsStatusNotifierHostRegistered\" type=\"b\" access=\"read\"/></interface>");
  }

 private:
  QElapsedTimer clock_;
  qint64 late_;
  bool errorOnce_;
  bool erred_ = false;
};

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.size() < 2) return 2;
  LateWatcher watcher(arguments.at(1).toLongLong(), arguments.contains(QStringLiteral("--error-once")));
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.registerVirtualObject(QStringLiteral("/StatusNotifierWatcher"), &watcher) ||
      !bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")))
    return 1;
  std::puts("ready");
  std::fflush(stdout);
  return QCoreApplication::exec();
}
