// The sample site as the demo and the end-to-end tests run it: its own
// process, a free port announced on stdout, real sockets.

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tovinex::sample_site {
namespace {

using namespace std::string_literals;

// Upper bound for each single wait, so a silent site fails a test instead of hanging it.
constexpr int kWaitMs = 10000;

struct Response {
  std::string head, body;
  std::string StatusLine() const { return head.substr(0, head.find("\r\n")); }
  // The line ends on both sides make this match a whole field line: "Connection: close" is not
  // found in "Connection: closed". The last field matches as well, because head keeps its closing
  // empty line.
  bool Has(const std::string& field) const { return head.find("\r\n" + field + "\r\n") != std::string::npos; }
  // The value of a field; empty when it is absent.
  std::string Field(const std::string& name) const {
    const auto start = head.find("\r\n" + name + ": ");
    if (start == std::string::npos) return "";
    // The 4 covers the CRLF before the name and the ": " after it, so for Content-Length the value
    // starts 14 + 4 = 18 characters past start.
    const auto value = start + name.size() + 4;
    return head.substr(value, head.find("\r\n", value) - value);
  }
};

// A blocking client on one connection; it keeps bytes that arrive ahead of
// the response it reads, as pipelined answers do.
class Client {
 public:
  explicit Client(quint16 port) {
    socket_.connectToHost(QHostAddress::LocalHost, port);
    socket_.waitForConnected(kWaitMs);
  }
  bool Connected() const { return socket_.state() == QAbstractSocket::ConnectedState; }

  void Send(const std::string& bytes) {
    socket_.write(bytes.data(), static_cast<qint64>(bytes.size()));
    socket_.waitForBytesWritten(kWaitMs);
  }

  // Gives nullopt when the site closes or stays silent before the response is complete, or when
  // its length is absent or not a number. headOnly is for answers to HEAD, which announce a length
  // but carry no body; waiting for one would run into the timeout.
  std::optional<Response> Read(bool headOnly = false) {
    std::size_t end;
    while ((end = buffer_.find("\r\n\r\n")) == std::string::npos)
      if (!More()) return std::nullopt;
    Response response{buffer_.substr(0, end + 4), {}};
    const std::string length = response.Field("Content-Length");
    // Checked first because std::stoul throws on text that does not start as a number.
    if (length.empty() || length.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    const std::size_t bodySize = headOnly ? 0 : std::stoul(length);
    while (buffer_.size() < response.head.size() + bodySize)
      if (!More()) return std::nullopt;
    response.body = buffer_.substr(response.head.size(), bodySize);
    // Removes just this response, so a pipelined one behind it stays for the next Read.
    buffer_.erase(0, response.head.size() + bodySize);
    return response;
  }

  bool ClosedByServer() {
    // The state is checked first because waitForDisconnected reports false on a socket that is
    // already unconnected.
    return socket_.state() == QAbstractSocket::UnconnectedState || socket_.waitForDisconnected(kWaitMs);
  }

 private:
  bool More() {
    // waitForReadyRead waits for new data, so bytes the socket already holds have to be taken
    // without waiting.
    if (socket_.bytesAvailable() == 0 && !socket_.waitForReadyRead(kWaitMs)) return false;
    buffer_ += socket_.readAll().toStdString();
    return true;
  }

  QTcpSocket socket_;
  std::string buffer_;
};

// The final CRLF is the empty line that ends the head, so extra must consist of whole field lines,
// each with its own CRLF.
std::string Get(const std::string& path, const std::string& extra = "") {
  return "GET " + path +
         " HTTP/1.1\r\nContent-Type: text/html\r\nHost: kvotarium.test\r\nAccept: text/html, */*\r\n"
         "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n" +
         extra + "\r\n";
}

// Gives each test its own process, log file and directory. A test calls Start first, under
// ASSERT_NO_FATAL_FAILURE, because an assertion failing inside Start returns from Start alone.
class SampleSiteProcess : public testing::Test {
 protected:
  // Starts the site and reads the port from its one line of output.
  void Start(QStringList extra = {}) {
    site_.start(SAMPLE_SITE_EXECUTABLE,
                QStringList{"--port", "0", "--host", "kvotarium.test", "--log", LogPath()} + extra);
    ASSERT_TRUE(site_.waitForStarted(kWaitMs));
    // The line may arrive in pieces; the loop ends once it is whole or a wait fails, and the match
    // below then reports what was read.
    while (!site_.canReadLine() && site_.waitForReadyRead(kWaitMs)) {
    }
    const QString line = QString::fromLatin1(site_.readLine());
    // A first digit from 1 to 9 refuses port 0, which would mean that the request for a free port
    // was echoed and not the port obtained.
    const auto match = QRegularExpression("^listening on ([1-9][0-9]*)\n$").match(line);
    ASSERT_TRUE(match.hasMatch()) << line.toStdString();
    port_ = static_cast<quint16>(match.captured(1).toUInt());
  }

  void TearDown() override {
    site_.kill();
    // Waiting lets the process end before its QProcess and the directory with its log are
    // destroyed.
    site_.waitForFinished(kWaitMs);
  }

  QString LogPath() const { return dir_.filePath("requests.log"); }

  std::string Log() const {
    QFile log(LogPath());
    // An unreadable log counts as empty, so a comparison with the sent requests fails rather than
    // the read itself.
    return log.open(QIODevice::ReadOnly) ? log.readAll().toStdString() : "";
  }

  QTemporaryDir dir_;
  QProcess site_;
  quint16 port_ = 0;
};

// Follows one client through three requests: without a cookie, with the cookie it was given, and
// with a wish to close.
TEST_F(SampleSiteProcess, KeepsOneConnectionForSeveralRequestsAndSetsTheCookieOnce) {
  ASSERT_NO_FATAL_FAILURE(Start());
  Client client(port_);
  ASSERT_TRUE(client.Connected());

  const std::string first = Get("/");
  client.Send(first);
  const auto front = client.Read();
  ASSERT_TRUE(front);
  EXPECT_EQ(front->StatusLine(), "HTTP/1.1 200 OK");
  EXPECT_TRUE(front->Has("Content-Type: text/html; charset=windows-1251"));
  EXPECT_TRUE(front->Has("Connection: keep-alive"));
  EXPECT_NE(front->body.find("kvotarium.test"), std::string::npos);
  const std::string setCookie = front->Field("Set-Cookie");
  ASSERT_TRUE(setCookie.starts_with("kv_session=") && setCookie.ends_with("; Path=/")) << setCookie;
  // Drops the "; Path=/" attribute, since a client sends back just the name and value.
  const std::string cookie = setCookie.substr(0, setCookie.find(';'));
  EXPECT_GT(cookie.size(), std::string("kv_session=").size());

  const std::string second = Get("/random/", "Cookie: " + cookie + "\r\n");
  client.Send(second);
  const auto random = client.Read();
  ASSERT_TRUE(random);
  EXPECT_EQ(random->StatusLine(), "HTTP/1.1 200 OK");
  // Searched for in the whole head, because Field would return the same empty string for a missing
  // field and an empty value.
  EXPECT_EQ(random->head.find("Set-Cookie"), std::string::npos);
  EXPECT_NE(random->body.find("<div class=\"q\">"), std::string::npos);
  EXPECT_TRUE(client.Connected());

  // The mixed case checks that the option is recognised whatever its spelling.
  const std::string third = Get("/random/", "Cookie: " + cookie + "\r\nConnection: cLoSe\r\n");
  client.Send(third);
  const auto last = client.Read();
  ASSERT_TRUE(last);
  EXPECT_EQ(last->StatusLine(), "HTTP/1.1 200 OK");
  EXPECT_TRUE(last->Has("Connection: close"));
  EXPECT_TRUE(client.ClosedByServer());

  // The log has to equal the sent bytes in order. Each head is logged and flushed before it is
  // answered, so after the last answer the file is complete.
  EXPECT_EQ(Log(), first + second + third);
}

TEST_F(SampleSiteProcess, AnswersPipelinedRequestsInOrder) {
  ASSERT_NO_FATAL_FAILURE(Start());
  Client client(port_);
  // One write carries three requests: a full one, a HEAD without any fields, and one with bare
  // line feeds. The last path lacks the final slash of "/random/", so it gets a 404.
  client.Send(Get("/random/") + "HEAD / HTTP/1.1\r\n\r\n" + "GET /random HTTP/1.1\n\n");
  const auto random = client.Read();
  // If the site sent a body here, the next Read would take it for the start of a response and the
  // 404 check would fail.
  const auto head = client.Read(true);
  const auto missing = client.Read();
  ASSERT_TRUE(random && head && missing);
  EXPECT_EQ(random->StatusLine(), "HTTP/1.1 200 OK");
  EXPECT_EQ(head->StatusLine(), "HTTP/1.1 200 OK");
  EXPECT_EQ(missing->StatusLine(), "HTTP/1.1 404 Not Found");
  EXPECT_TRUE(client.Connected());
}

TEST_F(SampleSiteProcess, RefusesBadInputAndServesOn) {
  ASSERT_NO_FATAL_FAILURE(Start());
  // closes tells refusals that end the connection from answers after which it must go on serving.
  struct Case {
    std::string request, status;
    bool closes;
  };
  const Case cases[] = {
      {"\0\xFF\xFE garbage\r\n\r\n"s, "HTTP/1.1 400 Bad Request", true},
      {"GET / HTTP/2.0\r\n\r\n", "HTTP/1.1 400 Bad Request", true},
      {std::string(17 * 1024, 'a'), "HTTP/1.1 431 Request Header Fields Too Large", true},
      {"GET / HTTP/1.1\r\nX: " + std::string(17 * 1024, 'b') + "\r\n\r\n",
       "HTTP/1.1 431 Request Header Fields Too Large", true},
      {"GET / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", "HTTP/1.1 400 Bad Request", true},
      {"GET / HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n", "HTTP/1.1 400 Bad Request", true},
      {"GET / HTTP/1.1\r\nContent-Length: 2000000\r\n\r\n", "HTTP/1.1 413 Content Too Large", true},
      {"GET / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", "HTTP/1.1 501 Not Implemented", true},
      // The body is skipped, so the next request on the connection is read intact.
      {"POST / HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello", "HTTP/1.1 405 Method Not Allowed", false},
      {"GET /nothing/here HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found", false},
  };
  // A new connection for each row, but one process for all, so a request that brought the site
  // down would fail the rows after it.
  for (const auto& c : cases) {
    Client client(port_);
    client.Send(c.request);
    const auto response = client.Read();
    ASSERT_TRUE(response) << c.status;
    EXPECT_EQ(response->StatusLine(), c.status);
    if (c.closes) {
      EXPECT_TRUE(response->Has("Connection: close")) << c.status;
      EXPECT_TRUE(client.ClosedByServer()) << c.status;
    } else {
      // A skip that was one byte off would damage the start of this request and lose the 200.
      client.Send(Get("/"));
      const auto next = client.Read();
      ASSERT_TRUE(next) << c.status;
      EXPECT_EQ(next->StatusLine(), "HTTP/1.1 200 OK");
    }
  }
  // Covers the closing refusals too: the site must still take new connections after them.
  Client after(port_);
  after.Send(Get("/"));
  const auto front = after.Read();
  ASSERT_TRUE(front);
  EXPECT_EQ(front->StatusLine(), "HTTP/1.1 200 OK");
}

// 100 KiB is 102400 bytes, counted for the body alone; the head comes on top.
TEST_F(SampleSiteProcess, PadsPagesToTheAskedSize) {
  ASSERT_NO_FATAL_FAILURE(Start({"--pad-kib", "100"}));
  Client client(port_);
  for (const char* path : {"/", "/random/"}) {
    client.Send(Get(path));
    const auto page = client.Read();
    ASSERT_TRUE(page) << path;
    // Read takes exactly the announced number of bytes, so the size check below also shows that
    // the whole body arrived.
    EXPECT_TRUE(page->Has("Content-Length: 102400")) << path;
    EXPECT_EQ(page->body.size(), 102400u) << path;
  }
}

// Needs no fixture, as no site should come up. The rows cover values outside the range or not
// numeric, an empty name and a log in a directory that is not expected to exist.
TEST(SampleSiteOptions, RefusesBadOptionsWithoutListening) {
  const QStringList bad[] = {
      {"--port", "70000"}, {"--port", "x"}, {"--change-seconds", "0"},
      {"--pad-kib", "-1"}, {"--host", ""},  {"--log", "/nonexistent/dir/log"},
  };
  for (const auto& arguments : bad) {
    QProcess site;
    site.start(SAMPLE_SITE_EXECUTABLE, arguments);
    // A wrongly accepted option would leave the site in its event loop, and this wait would run
    // out.
    ASSERT_TRUE(site.waitForFinished(kWaitMs)) << arguments.join(' ').toStdString();
    EXPECT_EQ(site.exitCode(), 2) << arguments.join(' ').toStdString();
    // The port line is the sign of readiness, so a refused start must not print it.
    EXPECT_TRUE(site.readAllStandardOutput().isEmpty()) << arguments.join(' ').toStdString();
  }
}

}  // namespace
}  // namespace tovinex::sample_site
