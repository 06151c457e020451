/*
 * Drives an HttpClient against a scripted server on the loopback and compares the bytes it sends,
 * the body or nothing it hands back, and the connections it opens. Typically a test queues answers
 * on the server, runs one Get at a time through Fetch, then reads the server's record of requests
 * and connections. A table covers single responses. The tests after it cover when a kept
 * connection may serve the next request, and the last ones cover name lookups, Cancel and
 * overlapping Gets. Where something must not happen, the event loop is run a little longer first,
 * so that a late event would show.
 */
#include "HttpClient.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTcpServer>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "EventLoop.h"
#include "ScriptedServer.h"
#include "SlowResolver.h"

namespace tovinex {
namespace {

using namespace std::chrono_literals;
using Reply = ScriptedServer::Reply;

// Compared byte for byte, so the order, spelling and spacing of the header lines all count. Host
// carries the name alone, although the test server listens on a port of its own.
const std::string kFrontPageRequest =
    "GET / HTTP/1.1\r\n"
    "Content-Type: text/html\r\n"
    "Host: localhost\r\n"
    "Accept: text/html, */*\r\n"
    "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
    "\r\n";

// The extra headers go in front of Content-Length, so each of them must bring its own line end.
// The length is counted from the body: Ok("hello") announces 5.
std::string Ok(const std::string& body, const std::string& headers = "") {
  return "HTTP/1.1 200 OK\r\n" + headers + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
         body;
}

// The head must end with a line end but not with the blank line, which is added here. The chunks
// are 4 bytes, "Wiki", and 5 bytes, "pedia", the second with an extension the client has to skip,
// so the decoded body is "Wikipedia".
std::string Chunked(const std::string& head) {
  return head + "Transfer-Encoding: chunked\r\n\r\n4\r\nWiki\r\n5;x=y\r\npedia\r\n0\r\n\r\n";
}

// A port nothing listens on.
quint16 ClosedPort() {
  // Port 0 makes the system choose a free port. The probe stops listening when it is destroyed on
  // return, which leaves a number that was just free, so the port has to be read before that.
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

class HttpClientTest : public testing::Test {
 protected:
  // Declared before the client, whose initializer asks it for its port. Members are destroyed in
  // reverse order, so the client also goes first.
  ScriptedServer server;
  HttpClient client{"localhost", server.port()};
};

TEST_F(HttpClientTest, SendsTheExactRequestAndCookiesOnlyOnceTheyApply) {
  // The first cookie is valid for the whole site, the second only under /random. The second
  // request, for "/", may therefore carry lang alone, and the third, for "/random/", carries both.
  server.Answer({Ok("1", "Set-Cookie: lang=ru; Path=/\r\nSet-Cookie: seen=7; Path=/random\r\n")});
  server.Answer({Ok("2")});
  server.Answer({Ok("3")});
  EXPECT_EQ(Fetch(client, "/"), "1");
  EXPECT_EQ(Fetch(client, "/"), "2");
  EXPECT_EQ(Fetch(client, "/random/"), "3");
  ASSERT_EQ(server.requests().size(), 3u);
  EXPECT_EQ(server.requests()[0].bytes, kFrontPageRequest);
  EXPECT_EQ(server.requests()[1].bytes,
            "GET / HTTP/1.1\r\n"
            "Content-Type: text/html\r\n"
            "Host: localhost\r\n"
            "Accept: text/html, */*\r\n"
            "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
            "Cookie: lang=ru\r\n"
            "\r\n");
  // The cookie with the longer path comes first, although it was set last.
  EXPECT_EQ(server.requests()[2].bytes,
            "GET /random/ HTTP/1.1\r\n"
            "Content-Type: text/html\r\n"
            "Host: localhost\r\n"
            "Accept: text/html, */*\r\n"
            "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
            "Cookie: seen=7; lang=ru\r\n"
            "\r\n");
}

// The fixture builds a new client for each test, so no cookie from another test can appear here.
TEST_F(HttpClientTest, TheRandomPageWithoutCookies) {
  server.Answer({Ok("r")});
  EXPECT_EQ(Fetch(client, "/random/"), "r");
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].bytes,
            "GET /random/ HTTP/1.1\r\n"
            "Content-Type: text/html\r\n"
            "Host: localhost\r\n"
            "Accept: text/html, */*\r\n"
            "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
            "\r\n");
}

TEST_F(HttpClientTest, KeepsCookiesOfErrorResponses) {
  // The caller gets nothing from a 404, yet its cookie must be kept and sent with the next
  // request. The cookie names no path, so the one derived from the request for "/" applies.
  server.Answer({"HTTP/1.1 404 Not Found\r\nSet-Cookie: sid=9\r\nContent-Length: 4\r\n\r\ngone"});
  server.Answer({Ok("x")});
  EXPECT_EQ(Fetch(client, "/"), std::nullopt);
  EXPECT_EQ(Fetch(client, "/"), "x");
  ASSERT_EQ(server.requests().size(), 2u);
  EXPECT_TRUE(
      server.requests()[1].bytes.ends_with("User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
                                           "Cookie: sid=9\r\n\r\n"));
}

TEST_F(HttpClientTest, APathThatWouldChangeTheRequestFailsUnsent) {
  // In turn: empty, without a leading slash, with a space, with line ends that would add a header,
  // and with a zero byte. The last one needs its explicit length, because the literal alone would
  // end at the zero byte and give the valid path "/".
  for (const std::string& path :
       std::vector<std::string>{"", "random/", "/a b", "/x\r\nX-Evil: 1", std::string("/\0", 2)}) {
    EXPECT_EQ(Fetch(client, path), std::nullopt) << path;
  }
  // Gives a connection opened by mistake the time to reach the server before the count is checked.
  SpinFor(20ms);
  EXPECT_EQ(server.connections(), 0);
}

// Responses and what the check gets from them.
struct ResponseCase {
  const char* name;
  std::vector<Reply> replies;  // the first answers the request; later ones only matter after a 100
  // Nothing means the exchange must fail; an empty string is a success with an empty body, as
  // after a 204.
  std::optional<std::string> body;
  // Cases that set a shorter limit are the ones expected to end by the clock, and the test checks
  // their duration as well.
  std::chrono::milliseconds timeLimit = 5s;
};

// Small enough to test both sides of the edge: a body of 1000 bytes must arrive whole, one of 1001
// must fail.
constexpr std::size_t kBodyLimit = 1000;

// In the rows, {} in the place of the body stands for failure. Stalls has no replies at all, so
// its request stays unanswered.
std::vector<ResponseCase> ResponseCases() {
  // One byte over 16 KiB. LongStatusLine inserts it at offset 13, right behind "HTTP/1.1 200 ", so
  // the status line itself becomes too long while the rest of the response stays well formed.
  const std::string longLine(16385, 'x');
  return {
      {"ContentLength", {{Ok("hello")}}, "hello"},
      {"Chunked", {{Chunked("HTTP/1.1 200 OK\r\n")}}, "Wikipedia"},
      {"UntilClose", {{"HTTP/1.1 200 OK\r\n\r\nall of it", true}}, "all of it"},
      {"Http10", {{"HTTP/1.0 200 OK\r\n\r\nold", true}}, "old"},
      {"NoContent", {{"HTTP/1.1 204 No Content\r\n\r\n"}}, ""},
      {"ZeroLength", {{"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"}}, ""},
      {"ContinueThenOk", {{"HTTP/1.1 100 Continue\r\n\r\n" + Ok("then")}}, "then"},
      {"Http10ContinueThenOk", {{"HTTP/1.0 100 Continue\r\n\r\nHTTP/1.0 200 OK\r\n\r\nold", true}}, "old"},
      // The server keeps the connection open: waiting for its close would run into the time limit.
      {"ContinueAskingToCloseThenOk",
       {{"HTTP/1.1 100 Continue\r\nConnection: close\r\n\r\n" + Ok("then")}},
       "then"},
      {"BareLineFeeds", {{"HTTP/1.1 200 OK\nContent-Length: 4\n\nbare"}}, "bare"},
      {"TrickledWithinTheLimit", {{Chunked("HTTP/1.1 200 OK\r\n"), false, 1ms}}, "Wikipedia"},
      {"BodyAtTheLimit", {{Ok(std::string(kBodyLimit, 'b'))}}, std::string(kBodyLimit, 'b')},
      {"EmptyLocation", {{Ok("x", "Location: \r\n")}}, "x"},
      {"MovedPermanently",
       {{"HTTP/1.1 301 Moved Permanently\r\nLocation: /elsewhere/\r\nContent-Length: 0\r\n\r\n"}},
       {}},
      {"NotModified", {{"HTTP/1.1 304 Not Modified\r\n\r\n"}}, {}},
      {"NotFound", {{"HTTP/1.1 404 Not Found\r\nContent-Length: 7\r\n\r\nmissing"}}, {}},
      {"Unauthorized",
       {{"HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"q\"\r\n\r\n", true}},
       {}},
      {"ProxyAuthenticationRequired", {{"HTTP/1.1 407 Proxy Authentication Required\r\n\r\n", true}}, {}},
      {"ServerError", {{Chunked("HTTP/1.1 500 Internal Server Error\r\n")}}, {}},
      {"SwitchingProtocols",
       {{"HTTP/1.1 101 Switching Protocols\r\nUpgrade: h2c\r\nConnection: Upgrade\r\n\r\n"}},
       {}},
      {"EarlyHints", {{"HTTP/1.1 103 Early Hints\r\n\r\n" + Ok("x")}}, {}},
      {"UnreadableStatusLine", {{"HTTP/1.1 OK 200\r\n\r\n", true}}, {}},
      {"NotHttpAtAll", {{"<html>kvotarium.ru</html>", true}}, {}},
      {"LocationWithOk", {{Ok("x", "Location: http://elsewhere/\r\n")}}, {}},
      {"ClosedWithoutAByte", {{"", true}}, {}},
      {"ClosedInHeaders", {{"HTTP/1.1 200 OK\r\nContent-Le", true}}, {}},
      {"ClosedInSizedBody", {{"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nshort", true}}, {}},
      {"ClosedInChunkedBody",
       {{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nWiki\r\n", true}},
       {}},
      {"LongStatusLine", {{Ok("x").insert(13, longLine)}}, {}},
      {"LongHeaderLine", {{Ok("x", "X: " + longLine + "\r\n")}}, {}},
      {"LongChunkSizeLine", {{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + longLine}}, {}},
      {"BodyOverTheLimit", {{Ok(std::string(kBodyLimit + 1, 'b'))}}, {}},
      {"UntilCloseOverTheLimit", {{"HTTP/1.1 200 OK\r\n\r\n" + std::string(kBodyLimit + 1, 'b'), true}}, {}},
      {"Stalls", {}, {}, 300ms},
      {"StallsInTheBody", {{"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nshort"}}, {}, 300ms},
      {"Trickles", {{Ok(std::string(200, 't')), false, 20ms}}, {}, 300ms},
  };
}

class HttpClientResponses : public testing::TestWithParam<ResponseCase> {};

TEST_P(HttpClientResponses, GivesTheBodyOrNothing) {
  const ResponseCase& c = GetParam();
  ScriptedServer server;
  // Queued before the request is made, in the order they are to be used.
  for (const Reply& reply : c.replies) server.Answer(reply);
  HttpClient client("localhost", server.port());
  // Stays below the 10 seconds Fetch waits by default, so a stalled exchange is ended by the
  // client and not by the test's own wait.
  client.SetTimeLimit(c.timeLimit);
  client.SetBodyLimit(kBodyLimit);
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(Fetch(client, "/"), c.body);
  // One request whatever the answer: a redirect is not followed, a 401 or 407 is not answered with
  // a second attempt, and a failure is not retried.
  EXPECT_EQ(server.requests().size(), 1u);
  // Shows that these cases failed by the time limit and not earlier by some other rule. With a
  // limit of 300 ms at least 280 ms must have passed; the 20 ms allow for a timer that fires
  // early.
  if (c.timeLimit < 5s) {
    EXPECT_GE(clock.elapsed(), c.timeLimit.count() - 20);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, HttpClientResponses, testing::ValuesIn(ResponseCases()),
                         [](const testing::TestParamInfo<ResponseCase>& param) {
                           // GoogleTest accepts only letters, digits and underscores here, and the
                           // names must differ within the table.
                           return std::string(param.param.name);
                         });

// Reuse works only if the client finds the exact end of each response: by its length, by the last
// chunk, and by the status alone for the 204. A byte left over or waited for would spoil the next
// exchange.
TEST_F(HttpClientTest, KeepsTheConnectionBetweenRequests) {
  server.Answer({Ok("1")});
  server.Answer({Chunked("HTTP/1.1 200 OK\r\n")});
  server.Answer({"HTTP/1.1 204 No Content\r\n\r\n"});
  server.Answer({Ok("4", "Connection: keep-alive\r\n")});
  EXPECT_EQ(Fetch(client, "/"), "1");
  EXPECT_EQ(Fetch(client, "/"), "Wikipedia");
  EXPECT_EQ(Fetch(client, "/"), "");
  EXPECT_EQ(Fetch(client, "/"), "4");
  EXPECT_EQ(server.connections(), 1);
}

// The parameter is a whole header line without its line end. The values vary the letter case, use
// Proxy-Connection, and put close second in a list.
class ConnectionClose : public testing::TestWithParam<const char*> {};

TEST_P(ConnectionClose, EndsTheConnectionInAnyLetterCase) {
  ScriptedServer server;
  HttpClient client("localhost", server.port());
  server.Answer({Ok("1", std::string(GetParam()) + "\r\n")});
  server.Answer({Ok("2")});
  EXPECT_EQ(Fetch(client, "/"), "1");
  // The server leaves the connection open; the client is the one to close it.
  EXPECT_TRUE(SpinUntil([&] { return server.openConnections() == 0; }, 2s));
  EXPECT_EQ(Fetch(client, "/"), "2");
  ASSERT_EQ(server.requests().size(), 2u);
  // Connections are numbered from 1, so 2 means the second request came on a new one.
  EXPECT_EQ(server.requests()[1].connection, 2);
}

INSTANTIATE_TEST_SUITE_P(Headers, ConnectionClose,
                         testing::Values("Connection: close", "connection: CLOSE", "CoNnEcTiOn: cLoSe",
                                         "Proxy-Connection: Close", "Connection: keep-alive, close"));

// The response has a length, so its end is known without a close. The connection is still given
// up, because HTTP/1.0 does not keep it unless asked.
TEST_F(HttpClientTest, AnHttp10ResponseEndsTheConnection) {
  server.Answer({"HTTP/1.0 200 OK\r\nContent-Length: 1\r\n\r\n1"});
  server.Answer({Ok("2")});
  EXPECT_EQ(Fetch(client, "/"), "1");
  EXPECT_EQ(Fetch(client, "/"), "2");
  EXPECT_EQ(server.connections(), 2);
}

// What the server does to the kept connection between two requests, and
// whether the client's event loop ran in between.
struct Meanwhile {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture anything.
  void (*act)(ScriptedServer&);
  // When false, the next Get starts before the test has run the loop again, so the client may not
  // have been told yet that its connection is spoiled.
  bool loopRuns;
};

class KeptConnection : public testing::TestWithParam<Meanwhile> {};

TEST_P(KeptConnection, IsReplacedWhenTheServerSpoiledIt) {
  ScriptedServer server;
  HttpClient client("localhost", server.port());
  server.Answer({Ok("1")});
  server.Answer({Ok("2")});
  EXPECT_EQ(Fetch(client, "/"), "1");
  GetParam().act(server);
  if (GetParam().loopRuns) SpinFor(50ms);
  EXPECT_EQ(Fetch(client, "/"), "2");
  ASSERT_EQ(server.requests().size(), 2u);
  EXPECT_EQ(server.requests()[1].connection, 2);
  // The request must arrive complete and unchanged on the new connection, with no part of it lost
  // to the old one.
  EXPECT_EQ(server.requests()[1].bytes, kFrontPageRequest);
}

// The stray bytes look like the start of a good response, so a client that reused the connection
// could take them for the answer to its next request.
INSTANTIATE_TEST_SUITE_P(
    Server, KeptConnection,
    testing::Values(
        Meanwhile{"ClosedAtOnce", [](ScriptedServer& s) { s.CloseConnections(); }, false},
        Meanwhile{"ClosedEarlier", [](ScriptedServer& s) { s.CloseConnections(); }, true},
        Meanwhile{"StrayBytesAtOnce", [](ScriptedServer& s) { s.Push("HTTP/1.1 200 OK\r\n"); }, false},
        Meanwhile{"StrayBytesEarlier", [](ScriptedServer& s) { s.Push("HTTP/1.1 200 OK\r\n"); }, true}),
    [](const testing::TestParamInfo<Meanwhile>& param) { return std::string(param.param.name); });

TEST_F(HttpClientTest, AServerThatClosesAfterARightResponseGetsANewConnection) {
  // The close follows a complete body, so it must not turn the first result into a failure.
  server.Answer({Ok("1"), true});
  server.Answer({Ok("2")});
  EXPECT_EQ(Fetch(client, "/"), "1");
  EXPECT_EQ(Fetch(client, "/"), "2");
  EXPECT_EQ(server.connections(), 2);
}

TEST_F(HttpClientTest, AfterAFailureNothingLeftUnreadReachesTheNextRequest) {
  // Rejected at its status line, with most of its body still on the way.
  server.Answer({"HTTP/1.1 500 Oops\r\nContent-Length: 40\r\n\r\n" + Ok("wrong")});
  server.Answer({Ok("right")});
  EXPECT_EQ(Fetch(client, "/"), std::nullopt);
  // The unread rest of the failed response contains a complete 200 with the body "wrong", which
  // would be returned here if the connection were used again.
  EXPECT_EQ(Fetch(client, "/"), "right");
  ASSERT_EQ(server.requests().size(), 2u);
  EXPECT_EQ(server.requests()[1].connection, 2);
}

TEST_F(HttpClientTest, BytesAfterAResponseRetireTheConnection) {
  // Two complete responses to one request. The second must be dropped with its connection and not
  // be handed to the next Get.
  server.Answer({Ok("1") + Ok("unasked")});
  server.Answer({Ok("2")});
  EXPECT_EQ(Fetch(client, "/"), "1");
  EXPECT_EQ(Fetch(client, "/"), "2");
  EXPECT_EQ(server.connections(), 2);
}

TEST(HttpClient, FailsWhenNothingListens) {
  HttpClient client("127.0.0.1", ClosedPort());
  EXPECT_EQ(Fetch(client, "/"), std::nullopt);
}

TEST(HttpClient, FailsWhenTheHostNameCannotBeResolved) {
  // The resolver answers at once that it found no address, so no system lookup or connection is
  // involved.
  HttpClient client("kvotarium.ru", 80, [](const std::string&) { return std::optional<std::uint32_t>(); });
  EXPECT_EQ(Fetch(client, "/"), std::nullopt);
}

TEST(HttpClient, ANameDnsCouldNotHoldIsRefusedWithoutALookup) {
  // The longest label DNS allows; one more letter makes it 64 bytes and the name is refused. Four
  // such labels with three dots come to 255 bytes, over the limit for a whole name.
  const std::string label63(63, 'a');
  const std::vector<std::pair<std::string, bool>> hosts = {
      {"kvotarium.ru", true},
      {"Kvotarium.RU.", true},
      {"my_host-1." + label63 + ".ru", true},
      {"no such host", false},
      {"", false},
      {".", false},
      {"a..b", false},
      {".kvotarium.ru", false},
      {label63 + "a.ru", false},
      {"kvotarium.ru:80", false},
      {"kvotarium.ru\r\nX: 1", false},
      {label63 + "." + label63 + "." + label63 + "." + label63, false},  // over 253 bytes
  };
  for (const auto& [host, lookedUp] : hosts) {
    SlowResolver resolver;
    // Opened before the request, so that a lookup is answered and not held.
    resolver.Open();
    HttpClient client(host, ClosedPort(), resolver.resolve());
    EXPECT_EQ(Fetch(client, "/"), std::nullopt) << host;
    // The Get fails for all these hosts, since nothing listens on the port either, so only the
    // number of lookups tells a refused name from an accepted one.
    EXPECT_EQ(resolver.asked(), lookedUp ? 1 : 0) << host;
  }
}

// A lookup that outlives its exchange, by the time limit or a Cancel, is left
// to end on its own: its late answer reaches neither that exchange nor the next.
TEST(HttpClient, ALookupOutlivingItsExchangeIsLeftBehind) {
  for (const bool cancelled : {false, true}) {
    SCOPED_TRACE(cancelled ? "cancelled" : "out of time");
    ScriptedServer server;
    SlowResolver resolver;
    HttpClient client("kvotarium.ru", server.port(), resolver.resolve());
    client.SetTimeLimit(200ms);
    std::vector<std::optional<std::string>> bodies;
    // Records each call of done, so a missing, repeated or unwanted call shows in the size of the
    // list.
    const auto keep = [&](std::optional<std::string> body) { bodies.push_back(std::move(body)); };
    client.Get("/", keep);
    ASSERT_TRUE(SpinUntil([&] { return resolver.asked() == 1; }, 5s));
    if (cancelled) {
      client.Cancel();
      SpinFor(400ms);  // past the time limit
      EXPECT_EQ(bodies, std::vector<std::optional<std::string>>{});
    } else {
      // The time limit's timer may be late on a busy machine; it still comes.
      ASSERT_TRUE(SpinUntil([&] { return !bodies.empty(); }, 5s));
      EXPECT_EQ(bodies, std::vector<std::optional<std::string>>{std::nullopt});
    }
    server.Answer({Ok("next")});
    // The second exchange also waits on the held resolver, and the short limit could end it before
    // the lookups are released.
    client.SetTimeLimit(5s);
    client.Get("/", keep);
    ASSERT_TRUE(SpinUntil([&] { return resolver.asked() == 2; }, 5s));
    // Releases both lookups, so the late answer of the first one arrives while the second exchange
    // is running.
    resolver.Open();
    // A cancelled Get never calls done, which leaves one entry; a timed-out one has already added
    // its empty result, which makes two.
    ASSERT_TRUE(SpinUntil([&] { return bodies.size() == (cancelled ? 1u : 2u); }, 5s));
    EXPECT_EQ(bodies.back(), "next");
    SpinFor(50ms);
    // A second connection would mean that the abandoned lookup had still started one.
    EXPECT_EQ(server.connections(), 1);
  }
}

TEST(HttpClient, UsesNoAddressButIpv4) {
  QTcpServer ipv6;
  if (!ipv6.listen(QHostAddress::LocalHostIPv6, 0)) GTEST_SKIP() << "no IPv6 loopback here";
  // Where localhost stands for ::1 as well, only 127.0.0.1 is tried, and nothing listens there.
  HttpClient client("localhost", ipv6.serverPort());
  EXPECT_EQ(Fetch(client, "/"), std::nullopt);
  // The failure alone does not prove that IPv6 was left untried, so the listener is asked too.
  EXPECT_FALSE(ipv6.hasPendingConnections());
}

TEST_F(HttpClientTest, CancelAbandonsTheRequestAndItsConnection) {
  bool called = false;
  client.Get("/", [&](std::optional<std::string>) { called = true; });
  // The loop has not run since Get, so the lookup cannot have reported back yet.
  client.Cancel();  // while resolving
  SpinFor(50ms);
  client.Get("/", [&](std::optional<std::string>) { called = true; });
  ASSERT_TRUE(SpinUntil([&] { return server.requests().size() == 1; }, 2s));
  client.Cancel();  // while waiting for the response
  // This answer is used up by the request that was cancelled, which leaves "fresh" for the next
  // one.
  server.Answer({Ok("too late")});
  server.Answer({Ok("fresh")});
  SpinFor(50ms);
  EXPECT_FALSE(called);
  EXPECT_EQ(Fetch(client, "/"), "fresh");
  // The last request came on the newest connection, not on one left from a cancelled exchange.
  EXPECT_EQ(server.requests().back().connection, server.connections());
}

TEST_F(HttpClientTest, ASecondGetWhileOneRunsFailsAndLeavesTheFirstAlone) {
  std::optional<std::string> first;
  client.Get("/", [&](std::optional<std::string> body) { first = std::move(body); });
  // Fetch also checks that the refusal comes from the event loop and not from inside Get.
  EXPECT_EQ(Fetch(client, "/random/"), std::nullopt);
  // Answered only after the refusal, so the first exchange was certainly still running when the
  // second Get was made.
  server.Answer({Ok("first")});
  EXPECT_TRUE(SpinUntil([&] { return first.has_value(); }, 2s));
  EXPECT_EQ(first, "first");
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].bytes, kFrontPageRequest);
}

TEST_F(HttpClientTest, TheNextRequestMayStartInsideDone) {
  server.Answer({Ok("1")});
  server.Answer({Ok("2")});
  std::vector<std::optional<std::string>> bodies;
  client.Get("/", [&](std::optional<std::string> body) {
    bodies.push_back(std::move(body));
    // The client must count the first exchange as finished before it calls done; otherwise this
    // Get would be refused as a second one while another runs.
    client.Get("/", [&](std::optional<std::string> next) { bodies.push_back(std::move(next)); });
  });
  EXPECT_TRUE(SpinUntil([&] { return bodies.size() == 2; }, 2s));
  EXPECT_EQ(bodies, (std::vector<std::optional<std::string>>{"1", "2"}));
  EXPECT_EQ(server.connections(), 1);
}

}  // namespace
}  // namespace tovinex
