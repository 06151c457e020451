#pragma once

#include <QObject>
#include <atomic>

namespace tovinex::test {

// The org.kde.StatusNotifierWatcher object, saying whether a tray host
// (a StatusNotifier tray) is there. Served from another thread; a host may
// come later.
class FakeStatusNotifierWatcher : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
  Q_PROPERTY(bool IsStatusNotifierHostRegistered READ IsStatusNotifierHostRegistered)
 public:
  explicit FakeStatusNotifierWatcher(bool hostRegistered) : hostRegistered_(hostRegistered) {}
  bool IsStatusNotifierHostRegistered() const { return hostRegistered_; }
  void RegisterHost() { hostRegistered_ = true; }

 private:
  std::atomic<bool> hostRegistered_;
};

}  // namespace tovinex::test
