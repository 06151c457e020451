/*
 * Lets a test wait for asynchronous work while Qt events keep being delivered. SpinUntil polls a
 * condition inside a nested event loop, and SpinFor runs one for a set time. Fetch uses both to
 * turn a callback-based Get into a plain return value.
 */
#include "EventLoop.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <memory>

namespace tovinex {

bool SpinUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  if (condition()) return true;
  const QDeadlineTimer deadline(limit);
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (condition() || deadline.hasExpired()) loop.quit();
  });
  poll.start(std::chrono::milliseconds(1));
  loop.exec();
  // Asked once more, so a condition met just at the deadline still counts as success.
  return condition();
}

void SpinFor(std::chrono::milliseconds time) {
  QEventLoop loop;
  QTimer::singleShot(time, &loop, &QEventLoop::quit);
  loop.exec();
}

std::optional<std::string> Fetch(PageFetcher& fetcher, const std::string& path,
                                 std::chrono::milliseconds limit) {
  struct Outcome {
    bool inGet = true;
    int calls = 0;
    std::optional<std::string> body;
  };
  // Shared with the callback, so a late call after a timeout would not touch a dead stack frame.
  auto outcome = std::make_shared<Outcome>();
  fetcher.Get(path, [outcome](std::optional<std::string> body) {
    EXPECT_FALSE(outcome->inGet) << "done ran inside Get";
    ++outcome->calls;
    outcome->body = std::move(body);
  });
  outcome->inGet = false;
  if (!SpinUntil([&] { return outcome->calls > 0; }, limit)) {
    ADD_FAILURE() << "no answer to GET " << path << " in time";
    fetcher.Cancel();
    return std::nullopt;
  }
  // One more turn of the loop lets an already queued second call show up in the count.
  SpinFor(std::chrono::milliseconds(0));
  EXPECT_EQ(outcome->calls, 1);
  return outcome->body;
}

}  // namespace tovinex
