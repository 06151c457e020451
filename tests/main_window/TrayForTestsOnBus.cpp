// A StatusNotifier tray on a session bus of the test's own.
#include "BusService.h"
#include "FakeStatusNotifierWatcher.h"
#include "PrivateSessionBus.h"
#include "TrayForTests.h"

namespace tovinex::test {

// Members are destroyed in reverse order, so the watcher goes before the bus even when Stop is
// never called.
struct TrayForTests::Host {
  PrivateSessionBus bus;
  std::unique_ptr<BusService> watcher;
};

TrayForTests::TrayForTests() : host_(std::make_unique<Host>()) {}
TrayForTests::~TrayForTests() = default;

void TrayForTests::Start() {
  // The bus already exists here, made with Host in the constructor; another Start would replace
  // the watcher.
  host_->watcher = std::make_unique<BusService>(QStringLiteral("org.kde.StatusNotifierWatcher"),
                                                QStringLiteral("/StatusNotifierWatcher"),
                                                new FakeStatusNotifierWatcher(true));
}

void TrayForTests::Stop() { host_->watcher.reset(); }

}  // namespace tovinex::test
