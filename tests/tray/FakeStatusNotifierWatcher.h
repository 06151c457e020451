#pragma once

#include <QObject>

namespace tovinex::test {

// The org.kde.StatusNotifierWatcher object, saying whether a tray host
// (a StatusNotifier tray) is there.
class FakeStatusNotifierWatcher : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
  Q_PROPERTY(bool IsStatusNotifierHostRegistered READ IsStatusNotifierHostRegistered)
 public:
  explicit FakeStatusNotifierWatcher(bool hostRegistered) : hostRegistered_(hostRegistered) {}
  bool IsStatusNotifierHostRegistered() const { return hostRegistered_; }

 private:
  const bool hostRegistered_;
};

}  // namespace tovinex::test
