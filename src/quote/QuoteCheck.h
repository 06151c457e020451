#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "PageFetcher.h"
#include "TrayPort.h"

namespace tovinex {

// One check of the quote site, from the request to the balloon, with the
// state that outlives a check. Text is Windows-1251 throughout.
class QuoteCheck {
 public:
  QuoteCheck(std::string siteHost, PageFetcher& http, TrayPort& tray);

  // Starts a check; ended runs when it is over, whatever the outcome, also
  // when the tray fails: the tray's error then goes on after ended. At most
  // one check runs at a time: a call while one runs is dropped (false).
  bool CheckQuote(std::function<void()> ended = {});
  void ReportFailure();
  bool Running() const { return running_; }
  // The program is closing: a running check is abandoned and changes nothing,
  // and no check starts any more.
  void Stop();
  bool Stopped() const { return stopped_; }

  std::string LastQuote;          // last quote of a check that got a page of the site
  std::int32_t LastQuoteSum = 0;  // byte sum of LastQuote at the last balloon
  bool RandomQuotes = false;      // fetch the random page instead of the front page

 private:
  void Conclude(const std::optional<std::string>& QuotePage);
  void PageArrived(const std::string& QuotePage);
  void EndOnThrow(const std::function<void()>& step);
  void End();

  std::string siteHost_;
  PageFetcher& http_;
  TrayPort& tray_;
  bool running_ = false;
  bool stopped_ = false;
  std::function<void()> ended_;
};

// Bytes taken as 0-255, summed into a 32-bit signed integer that wraps.
std::int32_t ByteSum(const std::string& text);

}  // namespace tovinex
