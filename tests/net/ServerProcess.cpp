/*
 * Runs a server program for a test: Start picks a port, launches the program and polls until it
 * accepts connections, and the destructor stops it.
 */
#include "ServerProcess.h"

#include <QDeadlineTimer>
#include <QNetworkProxy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <sys/prctl.h>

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
      // Another port would not help a program that cannot be launched.
      error_ = process_.errorString();
      return false;
    }
    const QDeadlineTimer deadline(10000);
    // A server that exits early, as on a taken port, ends the wait at once.
    while (process_.state() == QProcess::Running && !deadline.hasExpired()) {
      if (Accepts()) return true;
      QThread::msleep(20);
    }
    // After five failures error_ holds the last attempt's output.
    error_ = QString::fromLocal8Bit(process_.readAll());
    process_.kill();
    process_.waitForFinished(3000);
  }
  return false;
}

bool ServerProcess::Accepts() const {
  QTcpSocket probe;
  probe.setProxy(QNetworkProxy::NoProxy);
  probe.connectToHost(QHostAddress::LocalHost, port_);
  return probe.waitForConnected(200);
}

}  // namespace tovinex
