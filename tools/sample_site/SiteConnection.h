#pragma once

#include <QObject>
#include <QTcpSocket>

#include <cstddef>
#include <string>

#include "HttpResponse.h"

namespace tovinex::sample_site {

class SampleSiteServer;

// One client connection: cuts requests out of the byte stream (pipelined ones
// too), answers them in order through the server and keeps the connection
// until the client asks to close or sends something the site cannot take.
class SiteConnection : public QObject {
  Q_OBJECT
 public:
  // Lives as long as the socket, which it deletes once the client has gone.
  SiteConnection(QTcpSocket* socket, SampleSiteServer& server);

  static constexpr std::size_t kMaxHeadBytes = 16 * 1024;
  static constexpr std::size_t kMaxBodyBytes = 1024 * 1024;

 private:
  void ReadArrived();
  void AnswerBuffered();
  void Send(const HttpResponse& response, bool close, bool withoutBody = false);

  QTcpSocket* socket_;
  SampleSiteServer& server_;
  std::string buffer_;
  std::size_t bodyToSkip_ = 0;  // the body of the last request, not wanted
  bool closing_ = false;
};

}  // namespace tovinex::sample_site
