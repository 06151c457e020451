#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "HostLookup.h"

namespace tovinex {

// A resolver that holds every lookup until the test opens it, then answers
// with 127.0.0.1. Its state outlives the test for a lookup left running.
class SlowResolver {
 public:
  HostLookup::Resolve resolve() const {
    return [state = state_](const std::string&) -> std::optional<std::uint32_t> {
      std::unique_lock<std::mutex> held(state->lock);
      ++state->asked;
      state->changed.notify_all();
      state->changed.wait(held, [&] { return state->open; });
      ++state->answered;
      state->changed.notify_all();
      return 0x0100007fU;  // 127.0.0.1 as it travels
    };
  }

  void Open() {
    const std::lock_guard<std::mutex> held(state_->lock);
    state_->open = true;
    state_->changed.notify_all();
  }
  // Waits for answered lookups to reach count; a test's own wait, never the client's.
  bool WaitForAnswers(int count) {
    std::unique_lock<std::mutex> held(state_->lock);
    return state_->changed.wait_for(held, std::chrono::seconds(5), [&] { return state_->answered >= count; });
  }
  int asked() const {
    const std::lock_guard<std::mutex> held(state_->lock);
    return state_->asked;
  }
  ~SlowResolver() { Open(); }

 private:
  struct State {
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
    int asked = 0;
    int answered = 0;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace tovinex
