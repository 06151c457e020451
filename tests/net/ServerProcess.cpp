#include "ServerProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QStandardPaths>
#include <QTcpServer>

#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>

namespace tovinex {

namespace {

// The port is released on return, so another process may take it before the server does; the
// attempts in Start allow for that.
quint16 FreePort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

// The inodes of the sockets listening on port, from the kernel's tables.
QSet<QByteArray> ListeningSockets(quint16 port) {
  QSet<QByteArray> inodes;
  const QByteArray local = ':' + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    QFile file(QString::fromLatin1(table));
    if (!file.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& line : file.readAll().split('\n')) {
      const QList<QByteArray> fields = line.simplified().split(' ');
      // sl local_address rem_address st ... inode, 0A being LISTEN.
      if (fields.size() > 9 && fields[1].endsWith(local) && fields[3] == "0A") inodes.insert(fields[9]);
    }
  }
  return inodes;
}

// Whether the program listens on port itself, not only whether something
// does: another program can take the free port between its choice and the
// program's start, and would answer in its place.
bool ListensOn(qint64 pid, quint16 port) {
  const QSet<QByteArray> inodes = ListeningSockets(port);
  const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
  for (const QString& name : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
    char target[64] = {};
    const QByteArray path = fds.filePath(name).toLocal8Bit();
    const ssize_t length = ::readlink(path.constData(), target, sizeof target - 1);
    const QByteArray link(target, length > 0 ? static_cast<int>(length) : 0);
    if (link.startsWith("socket:[") && inodes.contains(link.mid(8, link.size() - 9))) return true;
  }
  return false;
}

}  // namespace

ServerProcess::~ServerProcess() {
  if (process_.state() == QProcess::NotRunning) return;
  process_.terminate();
  // Asks first, and kills after 3 seconds.
  if (!process_.waitForFinished(3000)) {
    process_.kill();
    process_.waitForFinished(3000);
  }
}

QString ServerProcess::Find(const QString& name) {
  QString path = QStandardPaths::findExecutable(name);
  // The sbin directories are often not in an ordinary user's PATH.
  if (path.isEmpty()) path = QStandardPaths::findExecutable(name, {"/usr/sbin", "/usr/local/sbin", "/sbin"});
  return path;
}

bool ServerProcess::Start(const QString& program, const Arguments& arguments) {
  process_.setProcessChannelMode(QProcess::MergedChannels);
  // A test that crashes or is killed on time-out takes its server with it.
  process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
  for (int attempt = 0; attempt < 5; ++attempt) {
    port_ = FreePort();
    process_.start(program, arguments(port_));
    if (!process_.waitForStarted(5000)) {
      error_ = process_.errorString();
      return false;
    }
    const QDeadlineTimer deadline(10000);
    // One that cannot listen there, the port taken, ends.
    while (!deadline.hasExpired()) {
      if (ListensOn(process_.processId(), port_)) return true;
      if (process_.waitForFinished(20)) break;
    }
    error_ = QString::fromLocal8Bit(process_.readAll());
    process_.kill();
    process_.waitForFinished(3000);
  }
  return false;
}

}  // namespace tovinex
