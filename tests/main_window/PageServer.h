#pragma once

#include <QTcpServer>
#include <QTcpSocket>
#include <string>

namespace tovinex {

// A loopback site that answers every request with the page it is given (or
// refuses, when told to), closing the connection after each answer.
class PageServer : public QObject {
 public:
  PageServer() {
    server_.listen(QHostAddress::LocalHost);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
          request_ += socket->readAll();
          if (!request_.contains("\r\n\r\n")) return;
          paths_ << request_.split(' ').value(1);
          request_.clear();
          const QByteArray status = failing_ ? "503 Service Unavailable" : "200 OK";
          socket->write("HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(page_.size()) +
                        "\r\nConnection: close\r\n\r\n" + page_);
          socket->disconnectFromHost();
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }
  quint16 Port() const { return server_.serverPort(); }
  // The paths asked for, one per request.
  const QByteArrayList& Paths() const { return paths_; }
  // A page of the site whose first quote is the given Windows-1251 mark-up.
  void ServeQuote(const std::string& quote) {
    failing_ = false;
    page_ = QByteArray::fromStdString("<html>127.0.0.1<div class=\"q\"><div class=\"vote\">+1</div>\n<div>" +
                                      quote + "</div></div></html>");
  }
  void Fail() { failing_ = true; }

 private:
  QTcpServer server_;
  QByteArray request_;
  QByteArray page_;
  QByteArrayList paths_;
  bool failing_ = false;
};

}  // namespace tovinex
