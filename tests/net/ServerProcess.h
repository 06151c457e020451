#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>

namespace tovinex {

// A server program of the system, started by a test on a free loopback port
// and ended with it.
class ServerProcess {
 public:
  // Makes the arguments for a port, writing whatever files they name.
  using Arguments = std::function<QStringList(quint16 port)>;

  ServerProcess() = default;
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;
  ~ServerProcess();

  // Starts program and waits until it listens on the port; another free
  // port is tried when the first was taken in between. False when it would
  // not start; error() tells why.
  bool Start(const QString& program, const Arguments& arguments);
  quint16 port() const { return port_; }
  QString error() const { return error_; }
  // What the program printed so far, for the message of a failed test.
  std::string output() { return process_.readAll().toStdString(); }

  // The program found in PATH or in the system's sbin folders; empty if none.
  static QString Find(const QString& name);

 private:
  QProcess process_;
  quint16 port_ = 0;
  QString error_;
};

}  // namespace tovinex
