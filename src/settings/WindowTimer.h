#pragma once

#include <QObject>
#include <QTimer>

namespace tovinex {

// A window timer with the rules the schedule relies on, which QTimer alone
// does not keep: assigning the interval or the enabled state it already has
// changes nothing, so the count goes on; a different interval cancels the
// pending tick and, when enabled, starts a full new interval; enabling starts
// a full interval; disabling stops the ticks. A tick that falls due while the
// thread is busy comes once, when it is free: ticks never pile up. An interval
// of 0 or less never ticks. A tick handled later than it came, such as one
// held behind a check, is still the timer's only while its generation holds.
class WindowTimer : public QObject {
  Q_OBJECT

 public:
  explicit WindowTimer(QObject* parent = nullptr);

  int Interval() const { return interval_; }  // milliseconds
  bool Enabled() const { return enabled_; }
  // Both throw std::runtime_error "Not enough timers available", and leave the
  // timer disabled, when the system refuses a timer.
  void SetInterval(int milliseconds);
  void SetEnabled(bool enabled);

  // Milliseconds until the next tick, -1 when none is pending.
  int RemainingTime() const;

  // Changes whenever the count stops or starts afresh, which cancels the
  // pending tick: a tick of an older generation is one the timer has dropped.
  unsigned Generation() const { return generation_; }

  // Test seam: the timer runs divisor times faster than its interval says, so
  // that a schedule of minutes can be tested in milliseconds. 1 by default;
  // setting it restarts the count of an enabled timer.
  void SetTimeScaleForTesting(int divisor);

 Q_SIGNALS:
  void Timer();

 private:
  void Restart();

  QTimer timer_;
  int interval_ = 1000;
  bool enabled_ = false;
  int timeDivisor_ = 1;
  unsigned generation_ = 0;
};

}  // namespace tovinex
