#include "WindowTimer.h"

#include <algorithm>
#include <stdexcept>

namespace tovinex {

WindowTimer::WindowTimer(QObject* parent) : QObject(parent) {
  // A coarse timer may be off by 5% of the interval: 15 s at 5 minutes.
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &WindowTimer::Timer);
}

void WindowTimer::SetInterval(int milliseconds) {
  if (milliseconds == interval_) return;
  interval_ = milliseconds;
  Restart();
}

void WindowTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Restart();
}

int WindowTimer::RemainingTime() const {
  if (!timer_.isActive()) return -1;
  return std::min(timer_.remainingTime() * timeDivisor_, interval_);
}

void WindowTimer::SetTimeScaleForTesting(int divisor) {
  timeDivisor_ = std::max(divisor, 1);
  Restart();
}

void WindowTimer::Restart() {
  timer_.stop();
  ++generation_;
  if (!enabled_ || interval_ <= 0) return;
  timer_.start(std::max(interval_ / timeDivisor_, 1));
  if (!timer_.isActive()) {
    enabled_ = false;  // so that a later enabling tries again
    throw std::runtime_error("Not enough timers available");
  }
}

}  // namespace tovinex
