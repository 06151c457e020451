#include "HostLookup.h"

#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "SocketCalls.h"

namespace tovinex {

// What the thread and the lookup's owner share: the thread posts to the
// receiver only while the owner has not let go, under the lock the owner
// takes to let go, so a post either comes before the receiver can be
// destroyed (which drops it) or not at all.
struct HostLookup::Shared {
  std::mutex lock;
  QObject* receiver;
  Found found;
};

std::optional<std::uint32_t> HostLookup::System(const std::string& host) {
  return FirstIpv4Address(host, false);
}

HostLookup::HostLookup(const std::string& host, const Resolve& resolve, QObject* receiver, Found found)
    : shared_(std::make_shared<Shared>()) {
  shared_->receiver = receiver;
  shared_->found = std::move(found);
  const auto answer = [](Shared& shared, std::optional<std::uint32_t> address) {
    const std::lock_guard<std::mutex> held(shared.lock);
    if (shared.receiver == nullptr) return;
    QMetaObject::invokeMethod(
        shared.receiver, [found = std::move(shared.found), address] { found(address); },
        Qt::QueuedConnection);
  };
  try {
    std::thread([shared = shared_, host, resolve, answer] { answer(*shared, resolve(host)); }).detach();
  } catch (const std::system_error&) {
    answer(*shared_, std::nullopt);  // no thread to be had: the lookup fails
  }
}

HostLookup::~HostLookup() {
  const std::lock_guard<std::mutex> held(shared_->lock);
  shared_->receiver = nullptr;
  shared_->found = nullptr;
}

}  // namespace tovinex
