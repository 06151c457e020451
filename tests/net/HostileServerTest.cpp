// Checks against servers that are broken or hostile: each answer must end the
// check as a failure, within the time limit and a memory bound, keep the last
// quote, and leave nothing behind that spoils the next check.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "BoundedCookieJar.h"
#include "CountingTray.h"
#include "EventLoop.h"
#include "HttpClient.h"
#include "ProcessMemory.h"
#include "QuoteCheck.h"
#include "ScriptedServer.h"

namespace tovinex {
namespace {

using namespace std::chrono_literals;
using Reply = ScriptedServer::Reply;

const std::string kSiteHost = "127.0.0.1";
constexpr std::chrono::milliseconds kTimeLimit = 2s;
constexpr std::size_t kBodyLimit = 1024 * 1024;
// What a check may add to the resident memory at its peak: the body up to its
// limit, held at most three times over while its buffer grows, plus 4 MiB for
// the rest: a line or the headers under their limits, the socket's buffers,
// and the test's own server, which runs in this process.
constexpr std::size_t kPeakGrowthKib = (3 * kBodyLimit + 4 * 1024 * 1024) / 1024;

std::string Page(const std::string& quote) {
  return "<html><head><title>" + kSiteHost +
         "</title></head><body><div class=\"q\"><div class=\"r\">+7</div><div>" + quote +
         "</div></div></body></html>";
}

std::string Sized(const std::string& body, const std::string& headers = "") {
  return "HTTP/1.1 200 OK\r\n" + headers + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
         body;
}

std::string Chunk(const std::string& data) {
  char size[32];
  std::snprintf(size, sizeof size, "%zx\r\n", data.size());
  return size + data + "\r\n";
}

std::string Padded(std::string text, std::size_t size) {
  text.resize(size, ' ');
  return text;
}

// Header lines, numbered so that no two are alike.
std::string Numbered(const std::string& prefix, const std::string& suffix, int count) {
  std::string lines;
  for (int i = 0; i < count; ++i) lines += prefix + std::to_string(i) + suffix + "\r\n";
  return lines;
}

std::string Junk() {
  std::mt19937 random(20240611);
  std::string junk(4096, '\0');
  for (char& c : junk) c = static_cast<char>(random());
  return junk;
}

Reply Sent(std::string bytes) { return {std::move(bytes)}; }
Reply Closed(std::string bytes) { return {std::move(bytes), true}; }
Reply Reset(std::string bytes) { return {.bytes = std::move(bytes), .reset = true}; }
Reply Endless(std::string bytes, std::string filler) {
  return {.bytes = std::move(bytes), .endless = std::move(filler)};
}
Reply Trickled(std::string bytes, std::chrono::milliseconds interval) {
  return {.bytes = std::move(bytes), .trickle = interval};
}

enum class Ends { ByItsRule, AtTheTimeLimit };

struct HostileCase {
  const char* name;
  Reply reply;
  Ends ends = Ends::ByItsRule;
  bool beforeTheRequest = false;  // sent as the connection opens; the request is never read
  int cookiesAfter = -1;          // cookies the next request carries; -1: any number the jar allows
};

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

// Every answer carries a page of the site wherever it has a body, so that
// only the exchange itself can fail it.
std::vector<HostileCase> Cases() {
  const std::string page = Page("hostile");
  const std::string chunkedHead = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  const std::string length = "Content-Length: " + std::to_string(page.size()) + "\r\n";
  return {
      {"EndlessBody", Endless("HTTP/1.1 200 OK\r\n\r\n" + page, page)},
      {"SizedBodyOverTheLimit", Sent(Sized(Padded(page, kBodyLimit + 1)))},
      {"ChunkedBodyOverTheLimit", Endless(chunkedHead, Chunk(page))},
      {"EndlessHeaderLine", Endless("HTTP/1.1 200 OK\r\nX-Endless: ", "x")},
      {"EndlessStatusLine", Endless("HTTP/1.1 200 ", "O")},
      {"ThousandsOfHeaderLines", Sent(Sized(page, Numbered("X-Header-", ": some value", 20'000)))},
      {"EndlessFoldedHeader", Endless("HTTP/1.1 200 OK\r\nX-Folded: start\r\n", " and more\r\n")},
      {"HugeSetCookie",
       Sent("HTTP/1.1 503 Service Unavailable\r\nSet-Cookie: huge=" + std::string(16'000, 'c') +
            "; Path=/\r\nContent-Length: 0\r\n\r\n"),
       Ends::ByItsRule, false, 0},
      {"ThousandsOfCookies",
       Sent("HTTP/1.1 503 Service Unavailable\r\n" + Numbered("Set-Cookie: c", "=v; Path=/", 5'000) +
            "Content-Length: 0\r\n\r\n"),
       Ends::ByItsRule, false, static_cast<int>(BoundedCookieJar::kMaxCookies)},
      {"ChunkSizeLineOverTheLimit", Endless(chunkedHead, "0")},
      {"NegativeChunkSize", Sent(chunkedHead + "-5\r\nhello\r\n0\r\n\r\n")},
      {"OverflowingChunkSize", Endless(chunkedHead + "10000000000000000\r\n", page)},
      {"ChunkWithoutItsLineEnd", Endless(chunkedHead + "5\r\nhello", page)},
      {"ChunkedBodyWithoutTheLastChunk", Closed(chunkedHead + Chunk(page))},
      {"ShorterThanItsLengthThenClosed",
       Closed("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(page.size() + 100) + "\r\n\r\n" + page)},
      {"TwoDisagreeingLengths", Sent("HTTP/1.1 200 OK\r\n" + length + "Content-Length: " +
                                     std::to_string(page.size() - 1) + "\r\n\r\n" + page)},
      {"LengthAndChunked", Sent("HTTP/1.1 200 OK\r\n" + length + "Transfer-Encoding: chunked\r\n\r\n" +
                                Chunk(page) + "0\r\n\r\n")},
      {"NoStatusLine", Sent("Content-Type: text/html\r\n" + length + "\r\n" + page)},
      {"BinaryJunk", Endless("", Junk())},
      {"Http09BodyWithoutHeaders", Closed(page)},
      {"ResetInTheHeaders", Reset("HTTP/1.1 200 OK\r\n" + length + "X-Cut-Sh")},
      {"AcceptsAndNeverAnswers", Sent(""), Ends::AtTheTimeLimit},
      {"TricklesOneByteASecond", Trickled(Sized(page), 1s), Ends::AtTheTimeLimit},
      {"AnswersBeforeTheRequest",
       Closed("HTTP/1.1 408 Request Timeout\r\nConnection: close\r\nContent-Length: 0\r\n\r\n"),
       Ends::ByItsRule, true},
      {"SwitchingProtocols",
       Endless("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n",
               Junk())},
      {"ContinueThenNothing", Sent("HTTP/1.1 100 Continue\r\n\r\n"), Ends::AtTheTimeLimit},
      {"OkWithLocation", Sent(Sized(page, "Location: http://elsewhere.example/\r\n"))},
  };
}

// The cookies of a request's Cookie header, none when it has none.
std::vector<std::string> CookiesSent(const std::string& request) {
  const std::string name = "\r\nCookie: ";
  const auto start = request.find(name);
  if (start == std::string::npos) return {};
  std::string value =
      request.substr(start + name.size(), request.find("\r\n", start + 2) - start - name.size());
  std::vector<std::string> cookies;
  for (std::size_t from = 0; from <= value.size();) {
    const auto end = std::min(value.find("; ", from), value.size());
    cookies.push_back(value.substr(from, end - from));
    from = end + 2;
  }
  return cookies;
}

class HostileServer : public testing::TestWithParam<HostileCase> {
 protected:
  HostileServer() {
    http.SetTimeLimit(kTimeLimit);
    http.SetBodyLimit(kBodyLimit);
  }
  ~HostileServer() override { check.Stop(); }

  // Runs one check to its end; the time it took, in milliseconds.
  qint64 RunCheck() {
    bool ended = false;
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(check.CheckQuote([&ended] { ended = true; }));
    EXPECT_TRUE(SpinUntil([&ended] { return ended; }, kTimeLimit + 5s)) << "the check did not end";
    if (!ended) check.Stop();
    return clock.elapsed();
  }

  ScriptedServer server;
  HttpClient http{kSiteHost, server.port()};
  CountingTray tray;
  QuoteCheck check{kSiteHost, http, tray};
};

TEST_P(HostileServer, EndsTheCheckAsAFailureAndTheNextCheckWorks) {
  const HostileCase& c = GetParam();
  // The good answer closes its connection, so that the hostile one comes on a new one.
  server.Answer(Closed(Sized(Page("before"))));
  RunCheck();
  ASSERT_EQ(check.LastQuote, "before");
  ASSERT_EQ(tray.image, NewQuoteImage);
  const std::int32_t sumBefore = check.LastQuoteSum;

  if (c.beforeTheRequest) {
    server.AnswerOnConnect(c.reply);
  } else {
    server.Answer(c.reply);
  }
  ASSERT_TRUE(ResetPeakResident());
  const std::size_t residentBefore = ResidentKib();
  const qint64 elapsed = RunCheck();
  const std::size_t peak = PeakResidentKib();
  const std::size_t peakGrowth = peak > residentBefore ? peak - residentBefore : 0;

  EXPECT_EQ(tray.image, FailureImage);
  EXPECT_EQ(tray.failureBalloons, 1);
  EXPECT_EQ(tray.quoteBalloons, 1);
  EXPECT_EQ(check.LastQuote, "before");
  EXPECT_EQ(check.LastQuoteSum, sumBefore);
  if (c.ends == Ends::ByItsRule) {
    EXPECT_LT(elapsed, kTimeLimit.count()) << "ended by the clock, not by a rule";
  } else {
    // Qt's coarse timers may fire a little early.
    EXPECT_GE(elapsed, kTimeLimit.count() * 9 / 10);
    EXPECT_LT(elapsed, kTimeLimit.count() + 1000);
  }
#if !defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer keeps freed memory aside for a while, which the resident
  // size then shows.
  EXPECT_LE(peakGrowth, kPeakGrowthKib) << "KiB more at the peak";
#endif
  RecordProperty("PeakGrowthKiB", std::to_string(peakGrowth));

  server.Answer(Sent(Sized(Page("after"))));
  RunCheck();
  EXPECT_EQ(tray.image, NewQuoteImage);
  EXPECT_EQ(check.LastQuote, "after");
  EXPECT_EQ(tray.quoteBalloons, 2);
  ASSERT_FALSE(server.requests().empty());
  const std::vector<std::string> cookies = CookiesSent(server.requests().back().bytes);
  EXPECT_LE(cookies.size(), static_cast<std::size_t>(BoundedCookieJar::kMaxCookies));
  if (c.cookiesAfter >= 0) {
    EXPECT_EQ(cookies.size(), static_cast<std::size_t>(c.cookiesAfter));
  }
  for (const std::string& cookie : cookies) {
    EXPECT_LE(cookie.size(), static_cast<std::size_t>(BoundedCookieJar::kMaxCookieBytes) + 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, HostileServer, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<HostileCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace tovinex
