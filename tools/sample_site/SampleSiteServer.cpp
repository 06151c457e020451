/*
 * Accepts loopback connections, gives each its own SiteConnection and turns parsed requests into
 * responses. The connections call LogHead and then Answer, which share the pages, the start time
 * and the session counter.
 */
#include "SampleSiteServer.h"

#include "SiteConnection.h"

namespace tovinex::sample_site {

SampleSiteServer::SampleSiteServer(QuotePages& pages, QFileDevice* requestLog)
    : pages_(pages), requestLog_(requestLog) {
  connect(&server_, &QTcpServer::newConnection, this, &SampleSiteServer::Accept);
}

bool SampleSiteServer::Listen(quint16 port) { return server_.listen(QHostAddress::LocalHost, port); }

// Each SiteConnection becomes a child of its socket, so no pointer is kept here.
void SampleSiteServer::Accept() {
  while (QTcpSocket* socket = server_.nextPendingConnection()) new SiteConnection(socket, *this);
}

HttpResponse SampleSiteServer::Answer(const HttpRequest& request) {
  HttpResponse response;
  // Without a '?' find gives npos, and substr then keeps the whole target.
  const std::string_view path = std::string_view(request.target).substr(0, request.target.find('?'));
  if (request.method != "GET" && request.method != "HEAD") {
    response = HttpResponse::Error(405);
    response.headers.emplace_back("Allow", "GET, HEAD");
  } else if (path == "/") {
    response.body = pages_.FrontPage(std::chrono::steady_clock::now() - start_);
  } else if (path == "/random/") {
    response.body = pages_.RandomPage();
  } else {
    response = HttpResponse::Error(404);
  }
  // Appended after the branches, since Error replaces the whole response; a 404 or 405 hands out a
  // session too.
  if (!request.HasCookie("kv_session"))
    response.headers.emplace_back("Set-Cookie", "kv_session=" + std::to_string(++sessions_) + "; Path=/");
  response.headers.emplace_back("Cache-Control", "no-cache");
  return response;
}

void SampleSiteServer::LogHead(std::string_view head) {
  if (!requestLog_) return;
  requestLog_->write(head.data(), static_cast<qint64>(head.size()));
  requestLog_->flush();  // tests read the log while the site runs
}

}  // namespace tovinex::sample_site
