#pragma once

#include <QFileDevice>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <chrono>
#include <string_view>

#include "HttpRequest.h"
#include "HttpResponse.h"
#include "QuotePages.h"

namespace tovinex::sample_site {

// The sample quote site on loopback: "/" and "/random/" from the quote pages,
// 404 for anything else, a session cookie for every client without one.
class SampleSiteServer : public QObject {
  Q_OBJECT
 public:
  // requestLog, when given, receives every request head exactly as it arrived.
  SampleSiteServer(QuotePages& pages, QFileDevice* requestLog);

  // Port 0 picks a free one; false when the port cannot be had.
  bool Listen(quint16 port);
  quint16 Port() const { return server_.serverPort(); }
  QString ErrorString() const { return server_.errorString(); }

  HttpResponse Answer(const HttpRequest& request);
  void LogHead(std::string_view head);

 private:
  void Accept();

  QTcpServer server_;
  QuotePages& pages_;
  QFileDevice* requestLog_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  int sessions_ = 0;
};

}  // namespace tovinex::sample_site
