#pragma once

#include <QObject>

namespace tovinex {

// Whether the desktop has a tray that takes an icon of Qt's own kind now.
bool SystemTrayAvailable();

// Follows whether a StatusNotifier tray is registered on the session bus:
// asked once at construction, the moment Qt asks when it makes the first
// tray icon and settles where icons go; from then on told by the watcher's
// signals, and asked again without waiting when the watcher comes, goes or
// says a tray has gone. Where there are no such trays none ever is.
class StatusNotifierHostWatch : public QObject {
  Q_OBJECT
 public:
  explicit StatusNotifierHostWatch(QObject* parent = nullptr);

  // By what the watcher last said; never waits.
  bool HostRegistered() const { return registered_; }

 signals:
  // A tray has registered, or the watcher has said one is there.
  void Registered();
  // The watcher says a tray has gone; others may remain.
  void Unregistered();

 private:
  void Ask();

  bool registered_ = false;
  // Counts what was heard from the watcher, so that an answer overtaken by
  // news counts for nothing.
  unsigned heard_ = 0;
};

}  // namespace tovinex
