#pragma once

#include <QObject>
#include <deque>
#include <functional>
#include <string>

#include "QuoteCheck.h"

namespace tovinex {

// Commands that must not cut into a running check wait until it has ended,
// as they would wait in the message queue behind a check that held the loop.
// Then each runs from the event loop, in the order they came: a command that
// throws reaches the error box alone, and one that starts a check holds the
// rest again. A command already waiting is not added again, just as a window
// timer's ticks do not pile up. Once the check has stopped for the program's
// end, nothing runs.
class HeldCommands {
 public:
  explicit HeldCommands(const QuoteCheck& check) : check_(check) {}

  // Runs command at once when no check runs and nothing waits; otherwise
  // holds it, unless a command of the same name waits already.
  void Run(const std::string& name, std::function<void()> command);
  // The check has ended: the held commands go on, from the event loop.
  void Resume();
  // Some command waits, and will still run.
  bool Holding() const { return !held_.empty() && !check_.Stopped(); }

 private:
  struct Command {
    std::string name;
    std::function<void()> run;
  };
  void RunNext();

  const QuoteCheck& check_;
  std::deque<Command> held_;
  bool nextPosted_ = false;
  QObject context_;  // a posted step dies with it
};

}  // namespace tovinex
