#include "HttpClient.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkProxy>
#include <QTcpSocket>

#include <algorithm>
#include <functional>
#include <string_view>
#include <utility>

#include "ConnectionQuiet.h"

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

// Takes the answers of host lookups. Qt 6.4 leaks the functor of a lookup
// that is aborted, or whose context object goes first; a lookup answered to a
// slot by name leaves nothing behind.
class LookupAnswers : public QObject {
  Q_OBJECT
 public:
  LookupAnswers(std::function<void(const QHostInfo&)> found, QObject* parent)
      : QObject(parent), found_(std::move(found)) {}

 public Q_SLOTS:
  void Found(const QHostInfo& host) { found_(host); }

 private:
  std::function<void(const QHostInfo&)> found_;
};

}  // namespace

HttpClient::HttpClient(std::string siteHost, quint16 port) : siteHost_(std::move(siteHost)), port_(port) {
  deadline_.setSingleShot(true);
  QObject::connect(&deadline_, &QTimer::timeout, &context_, [this] { Fail(); });
  lookupAnswers_ = new LookupAnswers(
      [this](const QHostInfo& host) {
        if (host.lookupId() == lookupId_ && stage_ == Stage::Resolving) Connect(host);
      },
      &context_);
}

HttpClient::~HttpClient() {
  AbortLookup();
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
  url_ = QUrl();
  url_.setScheme("http");
  url_.setHost(QString::fromStdString(siteHost_));
  url_.setPath(QString::fromStdString(path));
  request_ = Request(siteHost_, path, cookies_.CookieHeaderFor(url_));
  response_ = std::make_unique<HttpResponseParser>(
      bodyLimit_, [this](std::string_view setCookie) { cookies_.StoreSetCookie(setCookie, url_); });
  if (KeptConnectionUsable()) {
    SendRequest();
    return;
  }
  DropConnection();
  // An address needs no lookup; Qt's would also ask DNS for the address's name.
  if (QHostAddress address; address.setAddress(QString::fromStdString(siteHost_))) {
    QHostInfo host;
    host.setAddresses({address});
    Connect(host);
    return;
  }
  lookupId_ =
      QHostInfo::lookupHost(QString::fromStdString(siteHost_), lookupAnswers_, SLOT(Found(QHostInfo)));
}

void HttpClient::Cancel() {
  if (stage_ == Stage::Idle) return;
  if (stage_ != Stage::Delivering) {
    // Whatever of this exchange is still on the way must not meet the next one.
    AbortLookup();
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
bool HttpClient::KeptConnectionUsable() const {
  return socket_ != nullptr && socket_->state() == QAbstractSocket::ConnectedState &&
         socket_->bytesAvailable() == 0 && ConnectionQuiet(socket_->socketDescriptor());
}

void HttpClient::Connect(const QHostInfo& host) {
  lookupId_ = -1;
  const QList<QHostAddress> addresses = host.addresses();
  const auto ipv4 = std::find_if(addresses.begin(), addresses.end(), [](const QHostAddress& address) {
    return address.protocol() == QAbstractSocket::IPv4Protocol;
  });
  if (host.error() != QHostInfo::NoError || ipv4 == addresses.end()) {
    Fail();
    return;
  }
  stage_ = Stage::Connecting;
  socket_ = new QTcpSocket(&context_);
  socket_->setProxy(QNetworkProxy::NoProxy);
  QObject::connect(socket_, &QTcpSocket::connected, &context_, [this] {
    if (stage_ == Stage::Connecting) SendRequest();
  });
  QObject::connect(socket_, &QTcpSocket::readyRead, &context_, [this] { ReadResponse(); });
  QObject::connect(socket_, &QTcpSocket::disconnected, &context_, [this] { ConnectionEnded(); });
  QObject::connect(socket_, &QTcpSocket::errorOccurred, &context_,
                   [this](QAbstractSocket::SocketError error) { SocketFailed(error); });
  socket_->connectToHost(*ipv4, port_);
}

void HttpClient::SendRequest() {
  stage_ = Stage::AwaitingResponse;
  if (socket_->write(request_.data(), static_cast<qint64>(request_.size())) < 0) Fail();
}

void HttpClient::ReadResponse() {
  if (stage_ != Stage::AwaitingResponse) {
    DropConnection();  // bytes on a kept connection that no request asked for
    return;
  }
  const QByteArray bytes = socket_->readAll();
  Conclude(response_->Feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
}

void HttpClient::ConnectionEnded() {
  if (stage_ != Stage::AwaitingResponse) {
    if (stage_ == Stage::Connecting) {
      Fail();
    } else {
      DropConnection();
    }
    return;
  }
  const QByteArray rest = socket_->readAll();
  HttpResponseParser::Outcome outcome =
      response_->Feed(std::string_view(rest.constData(), static_cast<std::size_t>(rest.size())));
  if (outcome == HttpResponseParser::Outcome::Incomplete) outcome = response_->EndOfStream();
  Conclude(outcome);
}

void HttpClient::SocketFailed(QAbstractSocket::SocketError error) {
  if (error == QAbstractSocket::RemoteHostClosedError) {
    ConnectionEnded();
  } else if (stage_ == Stage::Connecting || stage_ == Stage::AwaitingResponse) {
    Fail();
  } else {
    DropConnection();
  }
}

void HttpClient::Conclude(HttpResponseParser::Outcome outcome) {
  switch (outcome) {
    case HttpResponseParser::Outcome::Incomplete:
      return;
    case HttpResponseParser::Outcome::Rejected:
      Fail();
      return;
    case HttpResponseParser::Outcome::Accepted:
      if (!response_->ConnectionReusable() || socket_->state() != QAbstractSocket::ConnectedState ||
          socket_->bytesAvailable() > 0) {
        DropConnection();
      }
      Deliver(response_->TakeBody());
      return;
  }
}

// Closing the connection after any failure leaves nothing unread on it for
// the next exchange.
void HttpClient::Fail() {
  if (stage_ == Stage::Idle || stage_ == Stage::Delivering) return;
  AbortLookup();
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
  if (socket_ == nullptr) return;
  QObject::disconnect(socket_, nullptr, &context_, nullptr);
  socket_->abort();
  socket_->deleteLater();  // it may be the sender of the signal being handled
  socket_ = nullptr;
}

void HttpClient::AbortLookup() {
  if (lookupId_ < 0) return;
  QHostInfo::abortHostLookup(lookupId_);
  lookupId_ = -1;
}

}  // namespace tovinex

#include "HttpClient.moc"
