#pragma once

#include <QObject>
#include <chrono>

namespace tovinex {

// Whether the desktop has a tray that takes an icon of Qt's own kind now.
bool SystemTrayAvailable();

// How long the watcher is given to answer before it is asked again, the
// wait doubled each time it goes unanswered up to longestWait; and how soon
// a question that failed is asked again.
struct StatusNotifierTimings {
  std::chrono::milliseconds firstWait{3000};
  std::chrono::milliseconds longestWait{48000};
  std::chrono::milliseconds retryDelay{1000};
};

// Follows whether a StatusNotifier tray is registered on the session bus.
// Asked at once without waiting for the answer, which at login may be slow
// to come: a late or failed answer is asked for again, and the watcher's
// signals are followed meanwhile and afterwards. Asked again, too, when the
// watcher comes, goes or says a tray has gone. Where there are no such trays
// none ever is, and the answer is there at once.
class StatusNotifierHostWatch : public QObject {
  Q_OBJECT
 public:
  explicit StatusNotifierHostWatch(StatusNotifierTimings timings = {}, QObject* parent = nullptr);

  // Whether the watcher has answered, by a reply or by news, or is known to
  // be absent; until then HostRegistered() means nothing yet.
  bool Answered() const { return answered_; }
  // By what the watcher last said; never waits.
  bool HostRegistered() const { return registered_; }

 signals:
  // The first answer is in.
  void FirstAnswer();
  // A tray has registered, or the watcher has said one is there.
  void Registered();
  // The watcher says a tray has gone; others may remain.
  void Unregistered();

 private:
  void Ask();
  void Settle(bool registered);

  StatusNotifierTimings timings_;
  std::chrono::milliseconds wait_;
  bool answered_ = false;
  bool registered_ = false;
  // Counts what was heard from the watcher, so that an answer overtaken by
  // news counts for nothing.
  unsigned heard_ = 0;
};

}  // namespace tovinex
