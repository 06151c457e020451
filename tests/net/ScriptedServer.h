#pragma once

#include <QObject>
#include <QTcpServer>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QTcpSocket;
class QTimer;

namespace tovinex {

// An HTTP server on 127.0.0.1 and a free port that records every request
// byte for byte and answers each with the next scripted reply, whichever
// connection it comes on. Without a reply left it stays silent.
class ScriptedServer {
 public:
  struct Reply {
    std::string bytes;
    bool close = false;                    // close the connection once the bytes are out
    std::chrono::milliseconds trickle{0};  // send one byte per interval instead of all at once
    std::string endless{};  // after bytes, sent again and again as fast as the client reads, until it goes
    bool reset = false;     // end the connection with a reset once the bytes are out
  };
  struct Request {
    std::string bytes;  // up to and with the empty line
    int connection;     // 1 for the first connection accepted, and so on
  };

  ScriptedServer();
  ~ScriptedServer();

  quint16 port() const { return server_.serverPort(); }
  // Queues a reply; a request that is already waiting gets it at once.
  void Answer(Reply reply);
  // With no queued reply left, every request gets this one (in place of
  // silence), from now on.
  void AnswerEveryRequest(Reply reply) { standing_ = std::move(reply); }
  // The next connection accepted gets reply at once, before its request; the
  // server reads nothing from that connection.
  void AnswerOnConnect(Reply reply);
  // From now on requests wait, queued or standing replies notwithstanding;
  // ReleaseAnswers gives them their replies in order and ends the hold.
  void HoldAnswers() { holding_ = true; }
  void ReleaseAnswers();
  const std::vector<Request>& requests() const { return requests_; }
  int connections() const { return accepted_; }
  int openConnections() const;
  // The server ends every open connection (as on a keep-alive time-out).
  void CloseConnections();
  // Sends bytes nobody asked for on every open connection.
  void Push(const std::string& bytes);

 private:
  struct Connection;
  void Accept();
  void Read(Connection& connection);
  std::optional<Reply> NextReply();
  // The waiting requests get the replies there are, in order.
  void AnswerWaiting();
  void Send(Connection& connection, Reply reply);
  static void Flood(QTcpSocket* socket, const std::string& filler);
  static void End(QTcpSocket* socket, const Reply& reply);

  QTcpServer server_;
  std::deque<Reply> replies_;
  std::deque<Reply> onConnect_;
  std::optional<Reply> standing_;
  bool holding_ = false;
  std::deque<Connection*> waiting_;  // connections with a request not answered yet
  std::vector<Request> requests_;
  std::vector<std::unique_ptr<Connection>> open_;
  int accepted_ = 0;
};

}  // namespace tovinex
