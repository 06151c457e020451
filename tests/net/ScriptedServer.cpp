/*
 * Plays scripted replies to HTTP requests from socket and timer signals, so it needs a running
 * event loop. Read cuts the incoming bytes into requests and answers each at once or parks its
 * connection in waiting_, which Answer and ReleaseAnswers drain later. Send writes a reply whole,
 * byte by byte or endlessly, and leaves the finish to End. Connections stay in open_ until the
 * destructor, which keeps the pointers in waiting_ and the references in the callbacks valid.
 */
#include "ScriptedServer.h"

#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <stdexcept>

#include "ResetOnClose.h"

namespace tovinex {

// Allocated singly, so its address holds while open_ grows. The socket belongs to server_, not to
// this struct.
struct ScriptedServer::Connection {
  QTcpSocket* socket;
  int number;
  std::string received;
  std::unique_ptr<QTimer> trickle;
};

ScriptedServer::ScriptedServer() {
  if (!server_.listen(QHostAddress::LocalHost, 0)) throw std::runtime_error("cannot listen on loopback");
  QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { Accept(); });
}

ScriptedServer::~ScriptedServer() {
  for (auto& connection : open_) {
    // Before the abort, so that its signals reach no handler during destruction.
    QObject::disconnect(connection->socket, nullptr, nullptr, nullptr);
    connection->trickle.reset();
    connection->socket->abort();
  }
}

// Ended connections remain in open_, so the state decides.
int ScriptedServer::openConnections() const {
  return static_cast<int>(std::count_if(open_.begin(), open_.end(), [](const auto& connection) {
    return connection->socket->state() == QAbstractSocket::ConnectedState;
  }));
}

void ScriptedServer::CloseConnections() {
  for (auto& connection : open_) {
    // A running trickle would go on writing to the closing socket.
    connection->trickle.reset();
    connection->socket->disconnectFromHost();
  }
}

void ScriptedServer::Answer(Reply reply) {
  replies_.push_back(std::move(reply));
  if (!holding_) AnswerWaiting();
}

void ScriptedServer::AnswerOnConnect(Reply reply) { onConnect_.push_back(std::move(reply)); }

void ScriptedServer::ReleaseAnswers() {
  holding_ = false;
  AnswerWaiting();
}

void ScriptedServer::AnswerWaiting() {
  while (!waiting_.empty()) {
    // Taken before the connection leaves the queue, so that without a reply the request keeps its
    // place.
    std::optional<Reply> reply = NextReply();
    if (!reply) return;
    Connection* connection = waiting_.front();
    waiting_.pop_front();
    Send(*connection, std::move(*reply));
  }
}

std::optional<ScriptedServer::Reply> ScriptedServer::NextReply() {
  // Copied, not moved, so it serves later requests too; without one the result is empty.
  if (replies_.empty()) return standing_;
  Reply reply = std::move(replies_.front());
  replies_.pop_front();
  return reply;
}

void ScriptedServer::Push(const std::string& bytes) {
  for (auto& connection : open_) {
    if (connection->socket->state() == QAbstractSocket::ConnectedState) {
      connection->socket->write(bytes.data(), static_cast<qint64>(bytes.size()));
      connection->socket->flush();
    }
  }
}

void ScriptedServer::Accept() {
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    socket->setParent(&server_);
    open_.push_back(std::make_unique<Connection>(Connection{socket, ++accepted_, {}, {}}));
    Connection& connection = *open_.back();
    if (!onConnect_.empty()) {
      Reply reply = std::move(onConnect_.front());
      onConnect_.pop_front();
      Send(connection, std::move(reply));
      // Skips the readyRead hookup, so this connection's requests are never recorded.
      continue;
    }
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, &connection] { Read(connection); });
  }
}

void ScriptedServer::Read(Connection& connection) {
  connection.received += connection.socket->readAll().toStdString();
  // One read may bring part of a request or several. "GET / HTTP/1.1\r\n\r\nGE" yields one request
  // and leaves "GE" for the next read. Only the empty line ends a request, so bodies are not
  // supported.
  for (auto end = connection.received.find("\r\n\r\n"); end != std::string::npos;
       end = connection.received.find("\r\n\r\n")) {
    requests_.push_back({connection.received.substr(0, end + 4), connection.number});
    connection.received.erase(0, end + 4);
    // During a hold no reply is drawn, which leaves them in order for the release.
    std::optional<Reply> reply = holding_ ? std::nullopt : NextReply();
    if (reply) {
      Send(connection, std::move(*reply));
    } else {
      waiting_.push_back(&connection);
    }
  }
}

void ScriptedServer::Send(Connection& connection, Reply reply) {
  QTcpSocket* socket = connection.socket;
  if (socket->state() != QAbstractSocket::ConnectedState) return;  // the client has gone
  if (reply.trickle.count() == 0) {
    socket->write(reply.bytes.data(), static_cast<qint64>(reply.bytes.size()));
    if (!reply.endless.empty()) {
      Flood(socket, reply.endless);
      return;
    }
    End(socket, reply);
    return;
  }
  connection.trickle = std::make_unique<QTimer>();
  // The tick after the last byte ends the reply: 3 bytes at 10 ms go out at 10, 20 and 30, the end
  // comes at 40. The timer is stopped, not deleted, because this callback belongs to it.
  QObject::connect(connection.trickle.get(), &QTimer::timeout, socket,
                   [socket, &connection, reply, sent = std::size_t{0}]() mutable {
                     if (sent < reply.bytes.size()) {
                       socket->write(&reply.bytes[sent++], 1);
                     } else {
                       connection.trickle->stop();
                       End(socket, reply);
                     }
                   });
  connection.trickle->start(reply.trickle);
}

// Only a little is buffered at a time, so that the server's own memory stays
// small however long the client keeps reading.
void ScriptedServer::Flood(QTcpSocket* socket, const std::string& filler) {
  // filler must not be empty, or piece would never grow; Send sees to that.
  constexpr std::size_t kPiece = 64 * 1024;
  std::string piece;
  while (piece.size() < kPiece) piece += filler;
  auto topUp = [socket, piece = std::move(piece)] {
    while (socket->state() == QAbstractSocket::ConnectedState &&
           socket->bytesToWrite() < static_cast<qint64>(piece.size())) {
      socket->write(piece.data(), static_cast<qint64>(piece.size()));
    }
  };
  // Each write that drains calls topUp again, which keeps less than two pieces buffered.
  QObject::connect(socket, &QTcpSocket::bytesWritten, socket, topUp);
  topUp();
}

void ScriptedServer::End(QTcpSocket* socket, const Reply& reply) {
  if (reply.reset) {
    // abort drops what Qt still buffers and invalidates the descriptor, so both steps come before
    // it.
    socket->flush();
    ResetOnClose(socket->socketDescriptor());
    socket->abort();
  } else if (reply.close) {
    socket->disconnectFromHost();
  }
}

}  // namespace tovinex
