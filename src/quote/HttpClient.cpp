#include "HttpClient.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace tovinex {

namespace {

// Only a plain absolute path can go into the request line; anything else
// (spaces, control bytes, CR LF) would change the request.
bool IsRequestPath(const std::string& path) {
  return !path.empty() && path.front() == '/' &&
         std::all_of(path.begin(), path.end(), [](char c) { return c > ' ' && c < '\x7f'; });
}

// The request the site has always been sent, header for header and in this
// order; nothing else is added.
std::string Request(const std::string& host, const std::string& path, const std::string& cookie) {
  std::string request = "GET " + path + " HTTP/1.1\r\n";
  request += "Content-Type: text/html\r\n";
  request += "Host: " + host + "\r\n";
  request += "Accept: text/html, */*\r\n";
  request += "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n";
  if (!cookie.empty()) request += "Cookie: " + cookie + "\r\n";
  request += "\r\n";
  return request;
}

// What DNS could not hold is no host name, and is refused before a query
// leaves the machine.
bool IsHostName(std::string_view host) {
  if (host.ends_with('.')) host.remove_suffix(1);
  if (host.empty() || host.size() > 253) return false;
  for (std::size_t start = 0; start <= host.size();) {
    const std::size_t end = std::min(host.find('.', start), host.size());
    const std::string_view label = host.substr(start, end - start);
    const bool letters = std::all_of(label.begin(), label.end(), [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
             c == '_';
    });
    if (label.empty() || label.size() > 63 || !letters) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

HttpClient::HttpClient(std::string siteHost, quint16 port, HostLookup::Resolve resolve)
    : siteHost_(std::move(siteHost)), port_(port), resolve_(std::move(resolve)) {
  deadline_.setSingleShot(true);
  QObject::connect(&deadline_, &QTimer::timeout, &context_, [this] { Fail(); });
  connectCheck_.setSingleShot(true);
  QObject::connect(&connectCheck_, &QTimer::timeout, &context_, [this] {
    if (stage_ != Stage::Connecting) return;
    connectCheck_.start(std::min(connectCheck_.interval() * 2, 1000));
    CheckConnectAttempt();
  });
  QObject::connect(&readable_, &QSocketNotifier::activated, &context_, [this] { Readable(); });
  QObject::connect(&writable_, &QSocketNotifier::activated, &context_, [this] { Writable(); });
}

// A lookup still running must let go of context_ before it goes.
HttpClient::~HttpClient() {
  lookup_.reset();
  DropConnection();
}

void HttpClient::Get(const std::string& path, Done done) {
  if (stage_ != Stage::Idle) {
    QMetaObject::invokeMethod(
        &context_, [done = std::move(done)] { done(std::nullopt); }, Qt::QueuedConnection);
    return;
  }
  ++exchange_;
  done_ = std::move(done);
  stage_ = Stage::Resolving;
  deadline_.start(timeLimit_);
  if (!IsRequestPath(path)) {
    Fail();
    return;
  }
  path_ = path;
  request_ = Request(siteHost_, path, cookies_.CookieHeaderFor(siteHost_, path));
  sent_ = 0;
  response_ = std::make_unique<HttpResponseParser>(bodyLimit_, [this](std::string_view setCookie) {
    cookies_.StoreSetCookie(setCookie, siteHost_, path_);
  });
  if (KeptConnectionUsable()) {
    stage_ = Stage::AwaitingResponse;
    SendRequest();
    return;
  }
  DropConnection();
  // An address needs no lookup.
  if (const auto address = FirstIpv4Address(siteHost_, true)) {
    Connect(address);
    return;
  }
  if (!IsHostName(siteHost_)) {
    Fail();
    return;
  }
  lookup_ = std::make_unique<HostLookup>(siteHost_, resolve_, &context_,
                                         [this, exchange = exchange_](std::optional<std::uint32_t> address) {
                                           if (exchange != exchange_ || stage_ != Stage::Resolving) return;
                                           lookup_.reset();
                                           Connect(address);
                                         });
}

void HttpClient::Cancel() {
  if (stage_ == Stage::Idle) return;
  if (stage_ != Stage::Delivering) {
    // Whatever of this exchange is still on the way must not meet the next one.
    lookup_.reset();
    DropConnection();
  }
  ++exchange_;
  deadline_.stop();
  response_.reset();
  done_ = nullptr;
  stage_ = Stage::Idle;
}

// A kept connection may have been closed by the server since the last
// response, or hold bytes nobody asked for; either way it is replaced.
bool HttpClient::KeptConnectionUsable() const { return socket_ != kNoSocket && ConnectionQuiet(socket_); }

void HttpClient::Connect(std::optional<std::uint32_t> address) {
  socket_ = address ? StartConnecting(*address, port_) : kNoSocket;
  if (socket_ == kNoSocket) {
    Fail();
    return;
  }
  stage_ = Stage::Connecting;
  readable_.setSocket(socket_);
  writable_.setSocket(socket_);
  writable_.setEnabled(true);
  // An attempt refused before Windows' notices are set up for a socket,
  // as on loopback under Wine, gets none: a look now and then sees it end.
  connectCheck_.start(25);
}

void HttpClient::Writable() {
  if (stage_ == Stage::Connecting) {
    CheckConnectAttempt();
  } else {
    SendRequest();
  }
}

void HttpClient::CheckConnectAttempt() {
  switch (ConnectAttempt(socket_)) {
    case Attempt::Pending:
      return;
    case Attempt::Failed:
      Fail();
      return;
    case Attempt::Connected:
      stage_ = Stage::AwaitingResponse;
      connectCheck_.stop();
      readable_.setEnabled(true);
      SendRequest();
      return;
  }
}

// The system may take the request in pieces when its cookies make it long.
void HttpClient::SendRequest() {
  while (stage_ == Stage::AwaitingResponse && sent_ < request_.size()) {
    const std::ptrdiff_t sent = SendSome(socket_, std::string_view(request_).substr(sent_));
    if (sent == kSocketFailed) {
      Fail();
      return;
    }
    if (sent == kWouldBlock) {
      writable_.setEnabled(true);
      return;
    }
    sent_ += static_cast<std::size_t>(sent);
  }
  writable_.setEnabled(false);
}

// One read for each notice, so that a server sending without end still
// leaves the event loop, and with it the deadline, its turn.
void HttpClient::Readable() {
  if (stage_ != Stage::AwaitingResponse) {
    DropConnection();  // bytes on a kept connection that no request asked for, or its close
    return;
  }
  std::array<char, std::size_t{64} * 1024> buffer;
  const std::ptrdiff_t received = ReceiveSome(socket_, buffer.data(), buffer.size());
  if (received == kWouldBlock) return;
  if (received == kSocketFailed) {
    Fail();
    return;
  }
  Conclude(received == 0
               ? response_->EndOfStream()
               : response_->Feed(std::string_view(buffer.data(), static_cast<std::size_t>(received))));
}

void HttpClient::Conclude(HttpResponseParser::Outcome outcome) {
  switch (outcome) {
    case HttpResponseParser::Outcome::Incomplete:
      return;
    case HttpResponseParser::Outcome::Rejected:
      Fail();
      return;
    case HttpResponseParser::Outcome::Accepted:
      if (!response_->ConnectionReusable() || !ConnectionQuiet(socket_)) DropConnection();
      Deliver(response_->TakeBody());
      return;
  }
}

// Closing the connection after any failure leaves nothing unread on it for
// the next exchange.
void HttpClient::Fail() {
  if (stage_ == Stage::Idle || stage_ == Stage::Delivering) return;
  lookup_.reset();
  DropConnection();
  Deliver(std::nullopt);
}

void HttpClient::Deliver(std::optional<std::string> body) {
  stage_ = Stage::Delivering;
  deadline_.stop();
  response_.reset();
  QMetaObject::invokeMethod(
      &context_,
      [this, exchange = exchange_, body = std::move(body)]() mutable {
        if (exchange != exchange_) return;
        stage_ = Stage::Idle;
        // Last, as done may start the next request.
        std::exchange(done_, nullptr)(std::move(body));
      },
      Qt::QueuedConnection);
}

void HttpClient::DropConnection() {
  connectCheck_.stop();
  if (socket_ == kNoSocket) return;
  readable_.setEnabled(false);
  writable_.setEnabled(false);
  CloseSocket(socket_);
  socket_ = kNoSocket;
}

}  // namespace tovinex
