#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "BoundedCookieJar.h"
#include "HostLookup.h"
#include "HttpResponseParser.h"
#include "PageFetcher.h"
#include "SocketCalls.h"

namespace tovinex {

// The client of the quote site: one GET at a time of http://siteHost/path,
// sent as the exact request the site has always been asked, over a socket
// of its own that never blocks, watched from the calling thread's event
// loop, and never through a proxy. A connection is kept for the next request
// while the server allows it; the site's cookies are kept for the client's
// life. Every failure, running out of time and an oversized body included,
// ends the request with nothing, closes the connection and is not retried.
class HttpClient final : public PageFetcher {
 public:
  static constexpr std::chrono::milliseconds kDefaultTimeLimit{30'000};
  static constexpr std::size_t kDefaultBodyLimit = std::size_t{16} * 1024 * 1024;

  // siteHost is resolved for each new connection (first IPv4 address) by
  // resolve, off the calling thread, unless it is an address, and sent,
  // without the port, as the Host header.
  HttpClient(std::string siteHost, quint16 port, HostLookup::Resolve resolve = HostLookup::System);
  ~HttpClient() override;
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // done runs from the event loop, never inside Get. A Get while another
  // request runs fails at once, leaving the running one alone.
  void Get(const std::string& path, Done done) override;
  void Cancel() override;

  // The whole exchange must end within this time after Get: resolving,
  // connecting, sending and reading the response.
  void SetTimeLimit(std::chrono::milliseconds limit) { timeLimit_ = limit; }
  // Largest body accepted.
  void SetBodyLimit(std::size_t bytes) { bodyLimit_ = bytes; }

 private:
  enum class Stage { Idle, Resolving, Connecting, AwaitingResponse, Delivering };

  bool KeptConnectionUsable() const;
  void Connect(std::optional<std::uint32_t> address);
  void Writable();
  void CheckConnectAttempt();
  void SendRequest();
  void Readable();
  void Conclude(HttpResponseParser::Outcome outcome);
  void Fail();
  void Deliver(std::optional<std::string> body);
  void DropConnection();

  const std::string siteHost_;
  const quint16 port_;
  const HostLookup::Resolve resolve_;
  const SocketLibrary socketLibrary_;
  std::chrono::milliseconds timeLimit_ = kDefaultTimeLimit;
  std::size_t bodyLimit_ = kDefaultBodyLimit;
  BoundedCookieJar cookies_;

  // The running exchange.
  Stage stage_ = Stage::Idle;
  unsigned exchange_ = 0;  // tells a late callback of an abandoned exchange to do nothing
  Done done_;
  std::string path_;
  std::string request_;
  std::size_t sent_ = 0;  // bytes of request_ the system has taken
  std::unique_ptr<HttpResponseParser> response_;
  std::unique_ptr<HostLookup> lookup_;
  QTimer deadline_;
  QTimer connectCheck_;

  // The current connection, kept between exchanges.
  SocketHandle socket_ = kNoSocket;
  QSocketNotifier readable_{QSocketNotifier::Read};
  QSocketNotifier writable_{QSocketNotifier::Write};

  // Declared last, destroyed first: it receives every signal and every
  // posted answer, so nothing reaches the members above once destruction
  // begins.
  QObject context_;
};

}  // namespace tovinex
