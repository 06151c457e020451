// The client against HTTP servers nobody here wrote: nginx (HTTP/1.1,
// keep-alive, chunked) and Python's http.server (HTTP/1.0, a close after
// every response, close-delimited script output).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "Cp1251.h"
#include "EventLoop.h"
#include "HttpClient.h"
#include "ServerProcess.h"

namespace tovinex {
namespace {

using namespace std::chrono_literals;

// Lets group and others read a file and run it, or list a directory and enter it.
constexpr QFile::Permissions kReadAndEnter =
    QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;

// Pages shaped like the site's, in Windows-1251 with CR LF line ends.
std::string Page(const std::u16string& quote) {
  // Only the quote needs converting: the markup around it is ASCII, which has the same bytes in
  // Windows-1251.
  return "<html>\r\n<head><title>kvotarium.ru</title></head>\r\n<body>\r\n<div class=\"q\"><div "
         "class=\"r\">+42</div>"
         "<div>" +
         Utf16ToCp1251(quote) + "</div></div>\r\n</body>\r\n</html>\r\n";
}

// QUOTE is the word that nginx rewrites at /chunked/; the other locations must deliver it
// untouched.
const std::string kFrontPage = Page(u"&lt;Вася&gt; QUOTE первая<br>&lt;Петя&gt; ответ");
const std::string kRandomPage = Page(u"Случайная QUOTE<br />с переводом строки");

// Whole copies of the front page, until there is at least 1 MiB; the result passes that by less
// than one copy.
std::string BigPage() {
  std::string page;
  while (page.size() < 1024 * 1024) page += kFrontPage;
  return page;
}

// Creates the missing parent directories first. The file is closed on return, so a server started
// afterwards reads it complete.
void WriteFile(const QString& path, const std::string& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// The search goes on behind the inserted text, so a replacement that contains from is not replaced
// again: "a" to "aa" turns "aa" into "aaaa" and stops. from must not be empty, since an empty text
// is found at every position and the loop would not end.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// One line of nginx's access log.
struct Logged {
  // In the order of log_format in Config, since ReadLog fills them by position. connection is
  // nginx's serial number for the connection, so equal values mean a reused one; requests counts
  // the requests on it so far. nginx writes "-" for a value that is absent.
  std::string connection, requests, uri, cookie, status, transferEncoding;
};

// Each test gets an nginx of its own, with its own directory, port and log, and a client without
// cookies or open connections from another test.
class Nginx : public testing::Test {
 protected:
  void SetUp() override {
    const QString nginx = ServerProcess::Find("nginx");
    ASSERT_FALSE(nginx.isEmpty()) << "nginx is not installed (Debian package nginx-light)";
    ASSERT_TRUE(dir_.isValid());
    WriteFile(Path("site/index.html"), kFrontPage);
    WriteFile(Path("site/random.html"), kRandomPage);
    WriteFile(Path("site/big.html"), BigPage());
    // nginx creates the directories named in Config below temp, but not temp itself.
    QDir().mkpath(Path("temp"));
    // The port is known only inside the callback, and Start may call it again with another one, so
    // the configuration is written there anew for each attempt. The -e option sends errors from
    // before the configuration is read to the same directory.
    ASSERT_TRUE(server_.Start(nginx, [this](quint16 port) {
      WriteFile(Path("nginx.conf"), Config(port));
      return QStringList{"-p", dir_.path(), "-c", Path("nginx.conf"), "-e", Path("error.log")};
    })) << server_.error().toStdString();
    client_ = std::make_unique<HttpClient>("localhost", server_.port());
  }

  QString Path(const QString& name) const { return dir_.filePath(name); }

  // Keeps every path inside dir_, so that nginx needs no rights elsewhere and leaves nothing
  // behind.
  std::string Config(quint16 port) const {
    const std::string dir = dir_.path().toStdString();
    // With daemon and master process off, nginx stays the single process that server_ started and
    // can stop. In the locations, sub_filter changes the length of the page, so nginx drops
    // Content-Length and sends chunks; keepalive_requests 1 makes the first response the
    // connection's last; and "always" is needed because add_header otherwise leaves a 404 without
    // the header.
    return "daemon off;\nmaster_process off;\nworker_processes 1;\n"
           "pid " +
           dir + "/nginx.pid;\nerror_log " + dir +
           "/error.log;\n"
           "events { worker_connections 64; }\n"
           "http {\n"
           "  log_format tovinex '$connection\t$connection_requests\t$request_uri\t$http_cookie\t$status\t"
           "$sent_http_transfer_encoding';\n"
           "  access_log " +
           dir +
           "/access.log tovinex;\n"
           "  client_body_temp_path " +
           dir + "/temp/body;\n  proxy_temp_path " + dir +
           "/temp/proxy;\n"
           "  fastcgi_temp_path " +
           dir + "/temp/fastcgi;\n  uwsgi_temp_path " + dir +
           "/temp/uwsgi;\n"
           "  scgi_temp_path " +
           dir +
           "/temp/scgi;\n"
           "  types { text/html html; }\n  default_type text/html;\n  keepalive_timeout 60s;\n"
           "  server {\n"
           "    listen 127.0.0.1:" +
           std::to_string(port) +
           ";\n"
           "    root " +
           dir +
           "/site;\n"
           "    location = / { add_header Set-Cookie \"visitor=42; Path=/\"; try_files /index.html =404; }\n"
           "    location = /random/ { try_files /random.html =404; }\n"
           "    location = /chunked/ { sub_filter QUOTE quote; sub_filter_once off; try_files /index.html "
           "=404; }\n"
           "    location = /big/ { try_files /big.html =404; }\n"
           "    location = /closing/ { keepalive_requests 1; try_files /index.html =404; }\n"
           "    location = /brief/ { keepalive_timeout 100ms; try_files /index.html =404; }\n"
           "    location = /moved/ { return 301 /; }\n"
           "    location = /empty/ { return 204; }\n"
           "    location = /missing/ { add_header Set-Cookie \"seen404=1; Path=/\" always; return 404; }\n"
           "  }\n"
           "}\n";
  }

  // The access log once it holds at least the expected lines. nginx writes a
  // line only after the response has gone out, so the client may have read
  // the whole response before its line is there.
  std::vector<Logged> Log(std::size_t expected) const {
    // Holds the last reading, which may have more lines than expected; hence the tests check the
    // size before they index.
    std::vector<Logged> lines;
    SpinUntil([&] {
      lines = ReadLog();
      return lines.size() >= expected;
    });
    return lines;
  }

  // A log that cannot be opened counts as empty, so Log can ask before nginx has made the file.
  std::vector<Logged> ReadLog() const {
    QFile file(Path("access.log"));
    std::vector<Logged> lines;
    if (!file.open(QIODevice::ReadOnly)) return lines;
    for (const QByteArray& line : file.readAll().split('\n')) {
      const QList<QByteArray> fields = line.split('\t');
      // Skips the empty piece behind the last line end, and a line not yet written as far as its
      // fifth tab.
      if (fields.size() != 6) continue;
      lines.push_back({fields[0].toStdString(), fields[1].toStdString(), fields[2].toStdString(),
                       fields[3].toStdString(), fields[4].toStdString(), fields[5].toStdString()});
    }
    return lines;
  }

  // Destroyed from the last to the first: the client goes, then nginx is stopped, and only then is
  // the directory it writes to removed.
  QTemporaryDir dir_;
  ServerProcess server_;
  std::unique_ptr<HttpClient> client_;
};

// The first request has no cookie to send, so nginx logs "-"; the answer sets it, and both later
// requests must carry it. A request count of 3 on the last line confirms that nothing else used
// the connection.
TEST_F(Nginx, PagesArriveByteForByteOverOneConnectionWithTheCookie) {
  EXPECT_EQ(Fetch(*client_, "/"), kFrontPage);
  EXPECT_EQ(Fetch(*client_, "/random/"), kRandomPage);
  EXPECT_EQ(Fetch(*client_, "/"), kFrontPage);
  const std::vector<Logged> log = Log(3);
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[1].connection, log[0].connection);
  EXPECT_EQ(log[2].connection, log[0].connection);
  EXPECT_EQ(log[2].requests, "3");
  EXPECT_EQ(log[0].cookie, "-");
  EXPECT_EQ(log[1].cookie, "visitor=42");
  EXPECT_EQ(log[2].cookie, "visitor=42");
}

// The log is checked too, because the same body sent with a Content-Length would pass the first
// check.
TEST_F(Nginx, AChunkedPage) {
  EXPECT_EQ(Fetch(*client_, "/chunked/"), ReplaceAll(kFrontPage, "QUOTE", "quote"));
  const std::vector<Logged> log = Log(1);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].transferEncoding, "chunked");
}

TEST_F(Nginx, ABigPageAndTheBodyLimit) {
  const std::string big = BigPage();
  EXPECT_EQ(Fetch(*client_, "/big/"), big);
  // One byte less than the page, the largest limit that still has to refuse it.
  client_->SetBodyLimit(big.size() - 1);
  EXPECT_EQ(Fetch(*client_, "/big/"), std::nullopt);
}

// The front page sets its cookie only in its answer, so the last request can carry nothing but the
// one from the 404. Exactly three log lines also show that the redirect was not followed, which
// would have added a request for "/".
TEST_F(Nginx, FailuresCloseTheConnectionAndKeepTheCookie) {
  EXPECT_EQ(Fetch(*client_, "/moved/"), std::nullopt);
  EXPECT_EQ(Fetch(*client_, "/missing/"), std::nullopt);
  EXPECT_EQ(Fetch(*client_, "/"), kFrontPage);
  const std::vector<Logged> log = Log(3);
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].status, "301");
  EXPECT_EQ(log[1].status, "404");
  EXPECT_NE(log[1].connection, log[0].connection);
  EXPECT_NE(log[2].connection, log[1].connection);
  EXPECT_EQ(log[2].cookie, "seen404=1");
}

// An empty string is a success, unlike nullopt. The second fetch shows that the client did not
// wait for a body or give up the connection.
TEST_F(Nginx, NoContentIsAnEmptyPageOnAKeptConnection) {
  EXPECT_EQ(Fetch(*client_, "/empty/"), "");
  EXPECT_EQ(Fetch(*client_, "/random/"), kRandomPage);
  const std::vector<Logged> log = Log(2);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].status, "204");
  EXPECT_EQ(log[1].connection, log[0].connection);
}

// Both fetches succeed, but the second must come on a new connection, as /closing/ allows one
// request only.
TEST_F(Nginx, ConnectionCloseOfTheServerIsObeyed) {
  EXPECT_EQ(Fetch(*client_, "/closing/"), kFrontPage);
  EXPECT_EQ(Fetch(*client_, "/random/"), kRandomPage);
  const std::vector<Logged> log = Log(2);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_NE(log[1].connection, log[0].connection);
}

// /brief/ keeps the connection for 100 ms and the pause lasts 1 s, so nginx has hung up by the
// second fetch, which must succeed on a new connection and not report the loss.
TEST_F(Nginx, AnIdleConnectionTheServerClosedIsReplaced) {
  EXPECT_EQ(Fetch(*client_, "/brief/"), kFrontPage);
  SpinFor(1s);  // well past the location's keep-alive time-out
  EXPECT_EQ(Fetch(*client_, "/random/"), kRandomPage);
  const std::vector<Logged> log = Log(2);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_NE(log[1].connection, log[0].connection);
}

// SetUp only lays out the files; each test calls StartServer itself, because the options differ,
// and client_ is null until then.
class PythonHttpServer : public testing::Test {
 protected:
  void SetUp() override {
    python_ = ServerProcess::Find("python3");
    ASSERT_FALSE(python_.isEmpty()) << "python3 is not installed";
    ASSERT_TRUE(dir_.isValid());
    // Run as root, http.server runs scripts as user nobody (keeping group
    // root), who must reach them.
    QFile::setPermissions(dir_.path(), QFile::permissions(dir_.path()) | kReadAndEnter);
    WriteFile(dir_.filePath("index.html"), kFrontPage);
    // As the index of a directory it is served at /random/, while /random without the slash gets a
    // redirect.
    WriteFile(dir_.filePath("random/index.html"), kRandomPage);
  }

  // The port goes last, as http.server's positional argument, behind any extra options.
  void StartServer(const QStringList& options = {}) {
    ASSERT_TRUE(server_.Start(python_, [&](quint16 port) {
      return QStringList{"-m", "http.server", "--bind", "127.0.0.1", "--directory", dir_.path()} + options +
             QStringList{QString::number(port)};
    })) << server_.error().toStdString();
    client_ = std::make_unique<HttpClient>("localhost", server_.port());
  }

  QString python_;
  QTemporaryDir dir_;
  ServerProcess server_;
  std::unique_ptr<HttpClient> client_;
};

// Every answer ends its connection, so the second and third fetch work only if the client connects
// again.
TEST_F(PythonHttpServer, Http10PagesOverANewConnectionEachTime) {
  StartServer();
  EXPECT_EQ(Fetch(*client_, "/"), kFrontPage);
  EXPECT_EQ(Fetch(*client_, "/random/"), kRandomPage);
  EXPECT_EQ(Fetch(*client_, "/"), kFrontPage);
}

// The last fetch shows that the client is still usable after two failures.
TEST_F(PythonHttpServer, NotFoundAndRedirectFail) {
  StartServer();
  EXPECT_EQ(Fetch(*client_, "/missing/"), std::nullopt);
  EXPECT_EQ(Fetch(*client_, "/random"), std::nullopt);  // 301 to /random/
  EXPECT_EQ(Fetch(*client_, "/random/"), kRandomPage);
}

// The script sends no Content-Length, so only the close tells the client that the page is
// complete; the second fetch must then connect again.
TEST_F(PythonHttpServer, AScriptsOutputEndsWithTheClose) {
  // The doubled backslashes reach the script as \r\n, which the shell's printf turns into the line
  // ends of the header and its closing empty line. cat then passes the page on byte for byte.
  WriteFile(dir_.filePath("cgi-bin/page.cgi"),
            "#!/bin/sh\nprintf 'Content-Type: text/html\\r\\n\\r\\n'\nexec cat '" +
                dir_.filePath("index.html").toStdString() + "'\n");
  // Without the execute bits http.server would not run the file as a script. This replaces all
  // permissions, so the owner's are listed too.
  QFile::setPermissions(dir_.filePath("cgi-bin/page.cgi"),
                        QFile::ReadOwner | QFile::ExeOwner | kReadAndEnter);
  StartServer({"--cgi"});
  EXPECT_EQ(Fetch(*client_, "/cgi-bin/page.cgi"), kFrontPage) << server_.output();
  EXPECT_EQ(Fetch(*client_, "/cgi-bin/page.cgi"), kFrontPage) << server_.output();
}

}  // namespace
}  // namespace tovinex
