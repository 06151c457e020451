/*
 * Run calls a command on the spot or queues it; Resume posts RunNext, which takes one command per
 * event-loop turn.
 */
#include "HeldCommands.h"

#include <algorithm>
#include <utility>

namespace tovinex {

void HeldCommands::Run(const std::string& name, std::function<void()> command) {
  if (check_.Stopped()) return;
  // A non-empty queue also holds newcomers, so none overtakes a command already waiting.
  if (!check_.Running() && held_.empty()) {
    command();
    return;
  }
  const bool waiting =
      std::any_of(held_.begin(), held_.end(), [&](const Command& held) { return held.name == name; });
  if (!waiting) held_.push_back({name, std::move(command)});
}

void HeldCommands::Resume() {
  if (held_.empty() || nextPosted_) return;
  nextPosted_ = true;
  QMetaObject::invokeMethod(
      &context_, [this] { RunNext(); }, Qt::QueuedConnection);
}

void HeldCommands::RunNext() {
  // Cleared first, or the Resume below would see a step still posted and the queue would stall.
  nextPosted_ = false;
  if (check_.Stopped()) held_.clear();
  if (held_.empty() || check_.Running()) return;
  const std::function<void()> command = std::move(held_.front().run);
  held_.pop_front();
  Resume();  // before the command, which may throw
  command();
}

}  // namespace tovinex
