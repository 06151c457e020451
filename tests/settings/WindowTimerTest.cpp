#include "WindowTimer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>

namespace tovinex {
namespace {

// Intervals of minutes, as the schedule sets them; the tests look at the time
// left instead of waiting for it.
constexpr int kMinute = 60000;

class WindowTimerTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "window_timer_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  }

  // Runs the event loop for about the given time, however the ticks fall.
  static void RunEventsFor(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  }

  // The count has visibly moved on from a fresh start.
  static void LetTimePass() { QThread::msleep(200); }

  WindowTimer timer;
};

TEST_F(WindowTimerTest, StartsDisabledAndEnablingStartsAFullInterval) {
  EXPECT_FALSE(timer.Enabled());
  EXPECT_EQ(timer.RemainingTime(), -1);
  timer.SetInterval(5 * kMinute);
  EXPECT_EQ(timer.RemainingTime(), -1) << "a disabled timer only keeps the interval";
  timer.SetEnabled(true);
  EXPECT_GT(timer.RemainingTime(), 5 * kMinute - 1000);
}

TEST_F(WindowTimerTest, TheSameIntervalOrStateKeepsTheCountAndADifferentIntervalRestartsIt) {
  timer.SetInterval(kMinute);
  timer.SetEnabled(true);
  LetTimePass();
  timer.SetInterval(kMinute);
  timer.SetEnabled(true);
  EXPECT_LE(timer.RemainingTime(), kMinute - 200);

  timer.SetInterval(2 * kMinute);
  EXPECT_GT(timer.RemainingTime(), 2 * kMinute - 1000);
  LetTimePass();
  timer.SetInterval(kMinute);
  EXPECT_GT(timer.RemainingTime(), kMinute - 1000) << "a shorter interval restarts the count too";
}

TEST_F(WindowTimerTest, DisablingStopsTheCountAndResumingStartsAFullInterval) {
  timer.SetInterval(kMinute);
  timer.SetEnabled(true);
  LetTimePass();
  timer.SetEnabled(false);
  EXPECT_EQ(timer.RemainingTime(), -1);
  timer.SetInterval(2 * kMinute);
  EXPECT_EQ(timer.RemainingTime(), -1) << "a new interval does not enable the timer";
  timer.SetEnabled(true);
  EXPECT_GT(timer.RemainingTime(), 2 * kMinute - 1000);
}

// A tick handled late belongs to the timer only while nothing has cancelled
// it since.
TEST_F(WindowTimerTest, TheGenerationChangesWhenThePendingTickIsCancelled) {
  timer.SetInterval(kMinute);
  timer.SetEnabled(true);
  const unsigned ticked = timer.Generation();
  timer.SetInterval(kMinute);
  timer.SetEnabled(true);
  EXPECT_EQ(timer.Generation(), ticked) << "the same interval and state keep the pending tick";
  timer.SetInterval(2 * kMinute);
  EXPECT_NE(timer.Generation(), ticked) << "a new interval cancels it";
  const unsigned interval = timer.Generation();
  timer.SetEnabled(false);
  EXPECT_NE(timer.Generation(), interval) << "disabling cancels it";
  const unsigned disabled = timer.Generation();
  timer.SetEnabled(true);
  EXPECT_NE(timer.Generation(), disabled) << "a tick from before the pause is not the resumed timer's";
}

TEST_F(WindowTimerTest, AnIntervalOfZeroNeverTicks) {
  timer.SetInterval(0);
  timer.SetEnabled(true);
  EXPECT_EQ(timer.RemainingTime(), -1);
  QSignalSpy ticks(&timer, &WindowTimer::Timer);
  RunEventsFor(50);
  EXPECT_EQ(ticks.count(), 0);
}

TEST_F(WindowTimerTest, ScaledMinutesTickAfterTheFullIntervalAndStopWhenDisabled) {
  timer.SetTimeScaleForTesting(1000);  // a minute lasts 60 ms
  timer.SetInterval(kMinute);
  QSignalSpy ticks(&timer, &WindowTimer::Timer);
  QElapsedTimer clock;
  clock.start();
  timer.SetEnabled(true);
  EXPECT_LE(timer.RemainingTime(), kMinute);
  ASSERT_TRUE(ticks.wait(5000));
  EXPECT_GE(clock.elapsed(), 59) << "ticked before the interval was over";
  ASSERT_TRUE(ticks.wait(5000)) << "the timer goes on ticking";

  timer.SetEnabled(false);
  const auto ticked = ticks.count();
  RunEventsFor(200);
  EXPECT_EQ(ticks.count(), ticked);
}

TEST_F(WindowTimerTest, TicksDueWhileTheThreadIsBusyComeOnce) {
  timer.SetInterval(20);
  int ticks = 0;
  QObject::connect(&timer, &WindowTimer::Timer, [&] {
    if (++ticks == 1) QThread::msleep(400);  // twenty intervals fall due meanwhile
  });
  timer.SetEnabled(true);
  QElapsedTimer clock;
  clock.start();
  while (ticks == 0 && clock.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  ASSERT_GT(ticks, 0);
  RunEventsFor(50);
  // One tick for what fell due, then one every 20 ms: far fewer than twenty.
  EXPECT_LE(ticks, 5);
}

}  // namespace
}  // namespace tovinex
