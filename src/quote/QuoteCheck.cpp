#include "QuoteCheck.h"

#include <utility>

#include "ByteString.h"
#include "Cp1251.h"
#include "MarkupDecoding.h"
#include "QuoteExtraction.h"

namespace tovinex {

namespace {
constexpr int kBalloonSeconds = 50;
// The program's own texts are written here in Unicode and held, like every
// text inside the program, in Windows-1251.
const std::string kNewQuoteTitle = Utf16ToCp1251(u"Kvotarium пишет:");
const std::string kFailureTitle = Utf16ToCp1251(u"Что-то пошло не так");
const std::string kFailureText = Utf16ToCp1251(u"Может у вас кончился интернет?");
}  // namespace

std::int32_t ByteSum(const std::string& text) {
  std::uint32_t sum = 0;
  for (const char c : text) sum += static_cast<unsigned char>(c);
  return static_cast<std::int32_t>(sum);
}

QuoteCheck::QuoteCheck(std::string siteHost, PageFetcher& http, TrayPort& tray)
    : siteHost_(std::move(siteHost)), http_(http), tray_(tray) {}

bool QuoteCheck::CheckQuote(std::function<void()> ended) {
  if (running_ || stopped_) return false;
  running_ = true;
  ended_ = std::move(ended);
  EndOnThrow([this] { tray_.SetIconIndex(BusyImage); });
  http_.Get(RandomQuotes ? "/random/" : "/", [this](std::optional<std::string> QuotePage) {
    EndOnThrow([&] { Conclude(QuotePage); });
    End();
  });
  return true;
}

void QuoteCheck::Conclude(const std::optional<std::string>& QuotePage) {
  if (!QuotePage) {
    ReportFailure();
    return;
  }
  try {
    PageArrived(*QuotePage);
  } catch (...) {
    // Whatever goes wrong inside a check ends it as a failed one.
    ReportFailure();
  }
}

void QuoteCheck::PageArrived(const std::string& QuotePage) {
  if (find(QuotePage, siteHost_) == 0) {
    ReportFailure();
    return;
  }
  LastQuote = DecodeMarkup(ExtractQuoteBody(QuotePage));
  const std::int32_t sum = ByteSum(LastQuote);
  if (sum == LastQuoteSum) {
    tray_.SetIconIndex(IdleImage);
    return;
  }
  LastQuoteSum = sum;
  tray_.ShowBalloonHint(kNewQuoteTitle, LastQuote, BalloonIcon::Info, kBalloonSeconds);
  tray_.SetIconIndex(NewQuoteImage);
}

void QuoteCheck::ReportFailure() {
  tray_.SetIconIndex(FailureImage);
  tray_.ShowBalloonHint(kFailureTitle, kFailureText, BalloonIcon::Info, kBalloonSeconds);
}

// Only the tray can throw here, and a tray that fails must not leave the
// check running for ever: nothing would start it again.
void QuoteCheck::EndOnThrow(const std::function<void()>& step) {
  try {
    step();
  } catch (...) {
    End();
    throw;
  }
}

void QuoteCheck::End() {
  running_ = false;
  if (auto ended = std::exchange(ended_, {})) ended();
}

void QuoteCheck::Stop() {
  stopped_ = true;
  if (!running_) return;
  http_.Cancel();
  running_ = false;
  ended_ = {};
}

}  // namespace tovinex
