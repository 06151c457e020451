#pragma once

#include <QAbstractSocket>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "BoundedCookieJar.h"
#include "HttpResponseParser.h"
#include "PageFetcher.h"

class QHostInfo;
class QTcpSocket;

namespace tovinex {

// The client of the quote site: one GET at a time of http://siteHost/path,
// sent as the exact request the site has always been asked, over a
// QTcpSocket on the calling thread's event loop and never through a proxy.
// A connection is kept for the next request while the server allows it; the
// site's cookies are kept for the client's life. Every failure, running out
// of time and an oversized body included, ends the request with nothing,
// closes the connection and is not retried.
class HttpClient final : public PageFetcher {
 public:
  static constexpr std::chrono::milliseconds kDefaultTimeLimit{30'000};
  static constexpr std::size_t kDefaultBodyLimit = std::size_t{16} * 1024 * 1024;

  // siteHost is resolved for each new connection (first IPv4 address) and
  // sent, without the port, as the Host header.
  HttpClient(std::string siteHost, quint16 port);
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
  void Connect(const QHostInfo& host);
  void SendRequest();
  void ReadResponse();
  void ConnectionEnded();
  void SocketFailed(QAbstractSocket::SocketError error);
  void Conclude(HttpResponseParser::Outcome outcome);
  void Fail();
  void Deliver(std::optional<std::string> body);
  void DropConnection();
  void AbortLookup();

  const std::string siteHost_;
  const quint16 port_;
  std::chrono::milliseconds timeLimit_ = kDefaultTimeLimit;
  std::size_t bodyLimit_ = kDefaultBodyLimit;
  BoundedCookieJar cookies_;

  // The running exchange.
  Stage stage_ = Stage::Idle;
  unsigned exchange_ = 0;  // tells a late callback of an abandoned exchange to do nothing
  Done done_;
  QUrl url_;
  std::string request_;
  std::unique_ptr<HttpResponseParser> response_;
  int lookupId_ = -1;
  QObject* lookupAnswers_ = nullptr;  // a child of context_
  QTimer deadline_;
  QTcpSocket* socket_ = nullptr;  // the current connection, a child of context_

  // Declared last, destroyed first: it receives every signal and owns the
  // sockets, so nothing reaches the members above once destruction begins.
  QObject context_;
};

}  // namespace tovinex
