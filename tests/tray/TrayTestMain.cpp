// The tray tests run without a screen, each on a session bus of its own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusConnection>
#include <memory>

#include "PrivateSessionBus.h"

namespace {

class PrivateSessionBusEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    bus_ = std::make_unique<tovinex::test::PrivateSessionBus>();
    // Qt holds back what arrives on the session bus until the event loop has
    // run once, and then hands it out of order; the program's loop runs
    // long before any notification events, so let it run here too.
    QDBusConnection::sessionBus();
    QCoreApplication::processEvents();
  }
  void TearDown() override { bus_.reset(); }

 private:
  std::unique_ptr<tovinex::test::PrivateSessionBus> bus_;
};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  testing::AddGlobalTestEnvironment(new PrivateSessionBusEnvironment);
  return RUN_ALL_TESTS();
}
