#pragma once

#include <QObject>
#include <atomic>

namespace tovinex::test {

// The org.kde.StatusNotifierWatcher object, saying whether a tray host
// (a StatusNotifier tray) is there, and counting how often it was asked.
// Served from another thread; a host may come or go later.
class FakeStatusNotifierWatcher : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
  Q_PROPERTY(bool IsStatusNotifierHostRegistered READ IsStatusNotifierHostRegistered)
 public:
  explicit FakeStatusNotifierWatcher(bool hostRegistered) : hostRegistered_(hostRegistered) {}
  bool IsStatusNotifierHostRegistered() const {
    ++asked_;
    return hostRegistered_;
  }
  void SetHostRegistered(bool registered) { hostRegistered_ = registered; }
  int Asked() const { return asked_; }

 private:
  std::atomic<bool> hostRegistered_;
  mutable std::atomic<int> asked_ = 0;
};

}  // namespace tovinex::test
