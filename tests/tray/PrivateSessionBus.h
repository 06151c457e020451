#pragma once

#include <QProcess>

namespace tovinex::test {

// A session bus of the test's own (session-bus.conf), so that fake desktop
// services can be put on it and nothing of the real desktop answers. It goes
// with the test process, also when the process dies.
class PrivateSessionBus {
 public:
  // Points DBUS_SESSION_BUS_ADDRESS at the new bus; call before anything
  // connects to the session bus. Throws when the bus does not start.
  PrivateSessionBus();
  ~PrivateSessionBus();

 private:
  QProcess daemon_;
};

}  // namespace tovinex::test
