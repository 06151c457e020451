// A lookup runs on a thread of its own and may outlive whoever asked for it.
#include "HostLookup.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QThread>

#include <cstdlib>
#include <memory>
#include <optional>

#include "EventLoop.h"
#include "SlowResolver.h"

namespace tovinex {
namespace {

using namespace std::chrono_literals;

TEST(HostLookup, AnswersFromTheReceiversEventLoop) {
  QObject receiver;
  std::optional<std::uint32_t> found;
  QThread* answeredOn = nullptr;
  HostLookup lookup("localhost", HostLookup::System, &receiver, [&](std::optional<std::uint32_t> address) {
    found = address;
    answeredOn = QThread::currentThread();
  });
  EXPECT_FALSE(found.has_value());
  ASSERT_TRUE(SpinUntil([&] { return found.has_value(); }, 5s));
  EXPECT_EQ(*found, 0x0100007fU);
  EXPECT_EQ(answeredOn, receiver.thread());
}

// Let go of before the resolver answers: with the receiver still there, and
// with the receiver gone too before the answer comes.
TEST(HostLookup, AbandonedItAnswersNobody) {
  for (const bool receiverGoes : {false, true}) {
    SCOPED_TRACE(receiverGoes ? "receiver gone" : "receiver kept");
    SlowResolver resolver;
    auto receiver = std::make_unique<QObject>();
    auto answered = std::make_shared<bool>(false);
    auto lookup =
        std::make_unique<HostLookup>("kvotarium.ru", resolver.resolve(), receiver.get(),
                                     [answered](std::optional<std::uint32_t>) { *answered = true; });
    ASSERT_TRUE(SpinUntil([&] { return resolver.asked() == 1; }, 5s));
    lookup.reset();
    if (receiverGoes) receiver.reset();
    resolver.Open();
    ASSERT_TRUE(resolver.WaitForAnswers(1));
    SpinFor(50ms);
    EXPECT_FALSE(*answered);
  }
}

// The thread of a stuck lookup is never joined, so the program still ends.
TEST(HostLookupDeathTest, AStuckLookupDoesNotHoldTheExit) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        SlowResolver resolver;
        QObject receiver;
        const HostLookup lookup("kvotarium.ru", resolver.resolve(), &receiver,
                                [](std::optional<std::uint32_t>) {});
        while (resolver.asked() == 0) QThread::msleep(1);
        std::exit(3);
      },
      testing::ExitedWithCode(3), "");
}

}  // namespace
}  // namespace tovinex
