// The mark is a name on the session bus, which the bus gives to one
// connection only and takes back when the process ends, however it ends; a
// later start calls the holder by that name. Without a session bus (a bare
// X11 session), or one that does not answer, the mark is a lock on a file in
// the user's runtime folder, which the system likewise releases with the
// process, and the holder, whose process id the file holds, is told by
// SIGUSR1.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "RunningCopy.h"

namespace tovinex {
namespace {

const QString kPath = QStringLiteral("/io/github/tovinex/Tovinex");
const QString kInterface = QStringLiteral("io.github.tovinex.Tovinex");
const QString kShowSettings = QStringLiteral("ShowSettings");
constexpr int kBusWait = 2000;  // milliseconds; the bus and a running copy answer at once
constexpr int kPidWaits = 50;   // of 20 ms, for a holder that has just taken the lock

// Serves the call of a later start.
class SettingsWantedObject : public QDBusVirtualObject {
 public:
  explicit SettingsWantedObject(std::function<void()> wanted) : wanted_(std::move(wanted)) {}

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() != kInterface || message.member() != kShowSettings) return false;
    connection.send(message.createReply());
    wanted_();
    return true;
  }
  QString introspect(const QString& /*path*/) const override {
    return QStringLiteral("<interface name=\"%1\"><method name=\"%2\"/></interface>")
        .arg(kInterface, kShowSettings);
  }

 private:
  std::function<void()> wanted_;
};

int signalPipe[2] = {-1, -1};

void OnSettingsWantedSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

}  // namespace

struct RunningCopy::Mark {
  std::unique_ptr<SettingsWantedObject> object;
  int lockFile = -1;
  std::unique_ptr<QSocketNotifier> signalNotifier;

  ~Mark() {
    if (lockFile >= 0) ::close(lockFile);
  }

  // Whether this start holds the name; nothing when the bus cannot tell.
  std::optional<bool> TakeName(const QString& key, const std::function<void()>& wanted) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return std::nullopt;
    const QString name = kInterface + QStringLiteral(".c") + key;
    // Served before the name is held, so that a start right after finds it.
    object = std::make_unique<SettingsWantedObject>(wanted);
    if (!bus.registerVirtualObject(kPath, object.get())) return std::nullopt;
    QDBusMessage request = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("RequestName"));
    constexpr uint kDoNotQueue = 4;
    request << name << kDoNotQueue;
    const QDBusMessage reply = bus.call(request, QDBus::Block, kBusWait);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
      bus.unregisterObject(kPath);
      return std::nullopt;
    }
    constexpr uint kPrimaryOwner = 1;
    if (reply.arguments().constFirst().toUInt() == kPrimaryOwner) return true;
    bus.unregisterObject(kPath);
    object.reset();
    // The running copy's answer is not waited for beyond the bound; this
    // start ends either way.
    bus.call(QDBusMessage::createMethodCall(name, kPath, kInterface, kShowSettings), QDBus::Block, kBusWait);
    return false;
  }

  bool TakeLockFile(const QString& key, const std::function<void()>& wanted) {
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty()) folder = QDir::tempPath();
    const QByteArray path =
        QFile::encodeName(folder + QStringLiteral("/tovinex-") + key + QStringLiteral(".lock"));
    lockFile = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // A file that cannot be had leaves nothing to tell by: this start runs.
    if (lockFile < 0) return true;
    if (::flock(lockFile, LOCK_EX | LOCK_NB) == 0) {
      // Listening before the process id is there to read: SIGUSR1 would
      // otherwise end the program.
      ListenForSignal(wanted);
      // Unwritten, the id leaves a later start unable to reach this copy,
      // which still holds the mark.
      const std::string pid = std::to_string(::getpid());
      if (::ftruncate(lockFile, 0) == 0) (void)::write(lockFile, pid.data(), pid.size());
      return true;
    }
    if (errno != EWOULDBLOCK) return true;
    TellHolder();
    return false;
  }

 private:
  void ListenForSignal(const std::function<void()>& wanted) {
    // Unheard, the signal must not end the program either.
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
      std::signal(SIGUSR1, SIG_IGN);
      return;
    }
    signalNotifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(signalNotifier.get(), &QSocketNotifier::activated, [wanted] {
      char bytes[16];
      while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
      }
      wanted();
    });
    struct sigaction action = {};
    action.sa_handler = &OnSettingsWantedSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR1, &action, nullptr);
  }

  // The holder writes its process id just after taking the lock.
  void TellHolder() const {
    for (int wait = 0; wait < kPidWaits; ++wait) {
      char text[32] = {};
      const ssize_t length = ::pread(lockFile, text, sizeof text - 1, 0);
      const long pid = length > 0 ? std::strtol(text, nullptr, 10) : 0;
      if (pid > 0) {
        ::kill(static_cast<pid_t>(pid), SIGUSR1);
        return;
      }
      QThread::msleep(20);
    }
  }
};

RunningCopy::RunningCopy(const QString& settingsPath) : mark_(std::make_unique<Mark>()) {
  const QString key = RunningCopyKey(settingsPath);
  const auto wanted = [this] { emit SettingsWanted(); };
  const std::optional<bool> byName = mark_->TakeName(key, wanted);
  first_ = byName ? *byName : mark_->TakeLockFile(key, wanted);
}

RunningCopy::~RunningCopy() = default;

}  // namespace tovinex
