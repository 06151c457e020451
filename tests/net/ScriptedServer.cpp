#include "ScriptedServer.h"

#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <stdexcept>

namespace tovinex {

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
    QObject::disconnect(connection->socket, nullptr, nullptr, nullptr);
    connection->trickle.reset();
    connection->socket->abort();
  }
}

int ScriptedServer::openConnections() const {
  return static_cast<int>(std::count_if(open_.begin(), open_.end(), [](const auto& connection) {
    return connection->socket->state() == QAbstractSocket::ConnectedState;
  }));
}

void ScriptedServer::CloseConnections() {
  for (auto& connection : open_) {
    connection->trickle.reset();
    connection->socket->disconnectFromHost();
  }
}

void ScriptedServer::Answer(Reply reply) {
  if (waiting_.empty()) {
    replies_.push_back(std::move(reply));
    return;
  }
  Connection* connection = waiting_.front();
  waiting_.pop_front();
  Send(*connection, std::move(reply));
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
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, &connection] { Read(connection); });
  }
}

void ScriptedServer::Read(Connection& connection) {
  connection.received += connection.socket->readAll().toStdString();
  for (auto end = connection.received.find("\r\n\r\n"); end != std::string::npos;
       end = connection.received.find("\r\n\r\n")) {
    requests_.push_back({connection.received.substr(0, end + 4), connection.number});
    connection.received.erase(0, end + 4);
    if (replies_.empty()) {
      waiting_.push_back(&connection);
      continue;
    }
    Reply reply = std::move(replies_.front());
    replies_.pop_front();
    Send(connection, std::move(reply));
  }
}

void ScriptedServer::Send(Connection& connection, Reply reply) {
  QTcpSocket* socket = connection.socket;
  if (socket->state() != QAbstractSocket::ConnectedState) return;  // the client has gone
  if (reply.trickle.count() == 0) {
    socket->write(reply.bytes.data(), static_cast<qint64>(reply.bytes.size()));
    if (reply.close) socket->disconnectFromHost();
    return;
  }
  connection.trickle = std::make_unique<QTimer>();
  QObject::connect(
      connection.trickle.get(), &QTimer::timeout, socket,
      [socket, &connection, bytes = reply.bytes, close = reply.close, sent = std::size_t{0}]() mutable {
        if (sent < bytes.size()) {
          socket->write(&bytes[sent++], 1);
        } else {
          connection.trickle->stop();
          if (close) socket->disconnectFromHost();
        }
      });
  connection.trickle->start(reply.trickle);
}

}  // namespace tovinex
