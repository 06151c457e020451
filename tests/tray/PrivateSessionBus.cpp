/*
 * Runs dbus-daemon as a child process and puts the address it prints into the environment; the
 * destructor ends it.
 */
#include "PrivateSessionBus.h"

#include <sys/prctl.h>

#include <csignal>
#include <stdexcept>

namespace tovinex::test {

PrivateSessionBus::PrivateSessionBus() {
  daemon_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
  daemon_.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--config-file=" TOVINEX_TEST_BUS_CONFIG), QStringLiteral("--nofork"),
                 QStringLiteral("--print-address=1")});
  if (!daemon_.waitForStarted(5000)) throw std::runtime_error("dbus-daemon does not start");
  // The address counts only as a whole line. The 5 seconds apply to each wait anew, not to the
  // loop.
  while (!daemon_.canReadLine())
    if (!daemon_.waitForReadyRead(5000)) throw std::runtime_error("dbus-daemon gives no address");
  qputenv("DBUS_SESSION_BUS_ADDRESS", daemon_.readLine().trimmed());
}

PrivateSessionBus::~PrivateSessionBus() {
  daemon_.terminate();
  daemon_.waitForFinished(5000);
}

}  // namespace tovinex::test
