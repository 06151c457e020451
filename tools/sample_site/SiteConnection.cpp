/*
 * Turns the bytes of one socket into requests and writes the answers back. Each arrival is
 * appended to the buffer, and AnswerBuffered loops over it until a head or a body is incomplete or
 * the connection is closing. State left in the buffer and in bodyToSkip_ lets the next arrival
 * carry on where this one stopped.
 */
#include "SiteConnection.h"

#include <algorithm>
#include <charconv>

#include "HttpRequest.h"
#include "SampleSiteServer.h"

namespace tovinex::sample_site {

SiteConnection::SiteConnection(QTcpSocket* socket, SampleSiteServer& server)
    : QObject(socket), socket_(socket), server_(server) {
  connect(socket_, &QTcpSocket::readyRead, this, &SiteConnection::ReadArrived);
  connect(socket_, &QTcpSocket::disconnected, socket_, &QObject::deleteLater);
}

void SiteConnection::ReadArrived() {
  const QByteArray bytes = socket_->readAll();
  // Input after a closing answer is read from the socket but dropped.
  if (closing_) return;
  buffer_.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  AnswerBuffered();
}

void SiteConnection::AnswerBuffered() {
  while (!closing_) {
    // A body may come in pieces: with 5 bytes to skip and 3 buffered, 2 remain for the next
    // arrival.
    const std::size_t skipped = std::min(bodyToSkip_, buffer_.size());
    buffer_.erase(0, skipped);
    bodyToSkip_ -= skipped;
    if (bodyToSkip_ > 0) return;
    // Blank lines between requests are tolerated, as clients send them after a body.
    buffer_.erase(0, std::min(buffer_.find_first_not_of("\r\n"), buffer_.size()));
    if (buffer_.empty()) return;

    const std::size_t headLength = HeadLength(buffer_);
    // The second test bounds a head whose end has not come, so the buffer cannot grow without
    // limit.
    if (headLength > kMaxHeadBytes || (headLength == 0 && buffer_.size() > kMaxHeadBytes))
      return Send(HttpResponse::Error(431), true);
    if (headLength == 0) return;
    const std::string head = buffer_.substr(0, headLength);
    buffer_.erase(0, headLength);
    server_.LogHead(head);

    const auto request = ParseRequestHead(head);
    if (!request) return Send(HttpResponse::Error(400), true);
    if (request->Header("Transfer-Encoding")) return Send(HttpResponse::Error(501), true);
    if (const auto length = request->Header("Content-Length")) {
      const auto end = length->data() + length->size();
      const auto [stop, error] = std::from_chars(length->data(), end, bodyToSkip_);
      // "-1" and an oversized number fail in from_chars, while "5x" stops short of the end.
      if (length->empty() || error != std::errc() || stop != end) return Send(HttpResponse::Error(400), true);
      if (bodyToSkip_ > kMaxBodyBytes) return Send(HttpResponse::Error(413), true);
    }
    Send(server_.Answer(*request), !request->KeepsAlive(), request->method == "HEAD");
  }
}

void SiteConnection::Send(const HttpResponse& response, bool close, bool withoutBody) {
  const std::string bytes = response.Serialize(close, withoutBody);
  socket_->write(bytes.data(), static_cast<qint64>(bytes.size()));
  if (close) {
    closing_ = true;
    buffer_.clear();
    socket_->disconnectFromHost();  // after what is written has gone out
  }
}

}  // namespace tovinex::sample_site
