/*
 * Checks the two steps that turn received bytes into a request: HeadLength finds where a head
 * ends, and ParseRequestHead splits it into method, target, version and fields or refuses it. The
 * cases are mostly tables of raw heads, and a failing row prints its input.
 */
#include "HttpRequest.h"

#include <gtest/gtest.h>

namespace tovinex::sample_site {
namespace {

using namespace std::string_literals;

// The length includes the empty line, and 0 means that the end has not arrived. Line ends may be
// CRLF, bare LF or a mix: 16 + 9 + 2 gives 27, 15 + 8 + 1 gives 24, 16 + 9 + 1 gives 26.
TEST(HttpRequest, HeadLengthFindsTheEmptyLine) {
  struct Case {
    std::string buffer;
    std::size_t length;
  };
  const Case cases[] = {
      {"", 0},
      {"GET / HTTP/1.1\r\nHost: a\r\n", 0},
      {"GET / HTTP/1.1\r\nHost: a\r\n\r", 0},
      {"GET / HTTP/1.1\r\nHost: a\r\n\r\nGET", 27},
      {"GET / HTTP/1.1\nHost: a\n\nrest", 24},
      {"GET / HTTP/1.1\r\n\r\n", 18},
      {"GET / HTTP/1.1\r\nHost: a\r\n\n", 26},
  };
  for (const auto& c : cases) EXPECT_EQ(HeadLength(c.buffer), c.length) << c.buffer;
}

TEST(HttpRequest, ParsesTheNotifiersRequest) {
  const auto request = ParseRequestHead(
      "GET /random/ HTTP/1.1\r\nContent-Type: text/html\r\nHost: kvotarium.ru\r\n"
      "Accept: text/html, */*\r\nUser-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
      "Cookie: other=1; kv_session=12\r\n\r\n");
  // The lines below dereference the optional, so an empty one has to end the test here.
  ASSERT_TRUE(request);
  EXPECT_EQ(request->method, "GET");
  EXPECT_EQ(request->target, "/random/");
  EXPECT_EQ(request->minorVersion, 1);
  // Asked for in lower case though sent as "Host", since field names ignore case.
  EXPECT_EQ(request->Header("host"), "kvotarium.ru");
  EXPECT_EQ(request->Header("user-agent"), "Mozilla/3.0 (compatible; Indy Library)");
  EXPECT_FALSE(request->Header("Connection"));
  EXPECT_TRUE(request->HasCookie("kv_session"));
  // The name has to match whole: "kv" is just the beginning of the cookie's name and "session" its
  // end.
  EXPECT_FALSE(request->HasCookie("kv"));
  EXPECT_FALSE(request->HasCookie("session"));
  EXPECT_TRUE(request->KeepsAlive());
}

// The s suffix on two rows keeps the bytes after the NUL, which a plain literal would lose on its
// way into std::string.
TEST(HttpRequest, RejectsMalformedHeads) {
  const std::string bad[] = {
      "",
      "\r\n\r\n",
      "GET\r\n\r\n",
      "GET /\r\n\r\n",
      "GET / HTTP/2.0\r\n\r\n",
      "GET / HTTP/1.10\r\n\r\n",
      "GET / FTP/1.1\r\n\r\n",
      "GET  HTTP/1.1\r\n\r\n",
      "G(T / HTTP/1.1\r\n\r\n",
      "GET /a b HTTP/1.1\r\n\r\n",
      "GET /\x01 HTTP/1.1\r\n\r\n",
      "GET /\xC0 HTTP/1.1\r\n\r\n",
      "GET / HTTP/1.1\r\nNo colon here\r\n\r\n",
      "GET / HTTP/1.1\r\nHost : a\r\n\r\n",
      "GET / HTTP/1.1\r\n: a\r\n\r\n",
      "GET / HTTP/1.1\r\nHost: a\r\n folded\r\n\r\n",
      "GET / HTTP/1.1\r\nHost: a\x01"
      "b\r\n\r\n",
      "GET / HTTP/1.1\r\nHost: a\0b\r\n\r\n"s,
      "\0\xFF\xFE garbage\r\n\r\n"s,
  };
  for (const auto& head : bad) EXPECT_FALSE(ParseRequestHead(head)) << head;
}

// Version 1.1 stays open unless told to close, 1.0 the reverse. Options are compared whole and
// without case, so "closed" does not close, and close wins when both are listed.
TEST(HttpRequest, KeepsAliveByVersionAndConnectionOptions) {
  struct Case {
    std::string head;
    bool keepsAlive;
  };
  const Case cases[] = {
      {"GET / HTTP/1.1\r\n\r\n", true},
      {"GET / HTTP/1.1\r\nConnection: close\r\n\r\n", false},
      {"GET / HTTP/1.1\r\nConnection: CLOSE\r\n\r\n", false},
      {"GET / HTTP/1.1\r\nConnection: TE,  cLoSe \r\n\r\n", false},
      {"GET / HTTP/1.1\r\nConnection: closed\r\n\r\n", true},
      {"GET / HTTP/1.0\r\n\r\n", false},
      {"GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", true},
      {"GET / HTTP/1.0\nConnection: keep-alive, close\n\n", false},
  };
  for (const auto& c : cases) {
    const auto request = ParseRequestHead(c.head);
    ASSERT_TRUE(request) << c.head;
    EXPECT_EQ(request->KeepsAlive(), c.keepsAlive) << c.head;
  }
}

}  // namespace
}  // namespace tovinex::sample_site
