/*
 * Feeds written-out HTTP responses to HttpResponseParser and checks the outcome, the body, the
 * cookies handed over and whether the connection may be used again. Most of the checks come from
 * one table, Cases(), whose rows a parameterized test runs through Parse in several piece sizes,
 * so that a result depending on where the bytes were split shows up as a failure. Three separate
 * tests cover what a row cannot express: cookies passed to the callback, and calls made after the
 * outcome is settled. Each run needs a fresh parser, since a parser reads one answer and then
 * keeps its outcome.
 */
#include "HttpResponseParser.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tovinex {
namespace {

using Outcome = HttpResponseParser::Outcome;

// Small enough to write bodies on both sides of the limit by hand: 64 bytes are accepted, 65
// refused, in each framing. The chunked row has chunk sizes in hexadecimal, 20 and 21, which make
// 32 + 33 = 65 bytes, so neither chunk alone is over the limit but the sum is.
constexpr std::size_t kBodyLimit = 64;

// One row of the table. The rows are filled by position, so a new field must go at the end, with a
// default, or each row has to change.
struct Case {
  // Becomes the last part of the test's name, so it must be unique in the table and hold nothing
  // but letters, digits and underscores, or GoogleTest refuses to register the tests.
  const char* name;
  std::string response;
  // When false, EndOfStream is not called and the bytes alone must settle the outcome. That is how
  // the rows for early refusal work: "HTTP/1.1 0200" stops in the middle of a line, and Incomplete
  // would fail the test.
  bool serverCloses;                // the stream ends after the bytes
  // An empty string and no value differ: "" expects an accepted response with an empty body, as
  // for status 204, while {} expects a refusal.
  std::optional<std::string> body;  // nothing: rejected
  // Read for accepted rows alone; a rejected response must never leave the connection reusable,
  // whatever stands here. Accepted rows that leave it out, such as UntilClose, expect false.
  bool reusable = false;
};

// Parentheses matter here: with braces the two arguments would be taken as a list of characters
// instead of a count and a fill.
std::string Line(std::size_t length, char fill = 'x') { return std::string(length, fill); }

// Completes a response with a matching Content-Length, the empty line and the body. The head must
// end with a line end but not with the empty line, as the length is added as one more header: a
// body of "hello" adds "Content-Length: 5".
std::string Sized(const std::string& head, const std::string& body) {
  return head + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Header lines whose names and values come to the given number of bytes.
std::string HeaderBytes(std::size_t bytes) {
  std::string lines;
  // Splits the total over several lines because one long line would run into the line limit before
  // the header limit. Asked for 20000 bytes, it writes lines counting 16001 and 3999. The step
  // takes off the same minimum that the body has just used, so the unsigned count ends at exactly
  // 0 and cannot wrap.
  for (; bytes > 0; bytes -= std::min<std::size_t>(bytes, 16001)) {
    // The name X counts one byte, hence the value is one byte shorter than the share; the colon,
    // the space and the line end are not counted. A share of 1 gives an empty value.
    lines += "X: " + Line(std::min<std::size_t>(bytes, 16001) - 1) + "\r\n";
  }
  return lines;
}

// The line limit rows derive their fill from the fixed text around it. "HTTP/1.1 200 " has 13
// bytes, so kLineLimit - 13 more reach the limit exactly and kLineLimit - 12 pass it by one. "X: "
// has 3 bytes, which gives - 3 and - 2 in the same way. For SpacesBeforeValueCount, 2 bytes of
// "X:", kLineLimit - 2 spaces and the "a" come to one too many. Changing the fixed text of such a
// row means changing its number too.
const std::vector<Case>& Cases() {
  // In TrailersCountWithTheHeaders, Transfer-Encoding and chunked count 17 + 7 = 24, the filler is
  // the limit less 26, and the trailer T with yy adds 3, one byte over in total; without the
  // trailer the headers would fit. In BodyAsSent the length 7 is passed along with the bytes
  // because one of them is a NUL, at which a plain literal would end.
  static const std::vector<Case> cases = {
      // What a check accepts, framed every way.
      {"ContentLength", Sized("HTTP/1.1 200 OK\r\n", "hello"), false, "hello", true},
      {"Chunked",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;ext=1\r\nhello\r\n0006\r\n world\r\n0\r\n"
       "Trailer: t\r\n\r\n",
       false, "hello world", true},
      {"UntilClose", "HTTP/1.1 200 OK\r\n\r\nto the end\r\n", true, "to the end\r\n"},
      {"Http10ClosesAfterwards", Sized("HTTP/1.0 200 OK\r\n", "old"), false, "old", false},
      {"Http10KeepAlive", Sized("HTTP/1.0 200 OK\r\nConnection: keep-alive\r\n", "old"), false, "old", true},
      {"Status201", Sized("HTTP/1.1 201 Created\r\n", "x"), false, "x", true},
      {"Status299", Sized("HTTP/1.1 299 Whatever\r\n", "x"), false, "x", true},
      {"NoReasonPhrase", Sized("HTTP/1.1 200\r\n", "x"), false, "x", true},
      {"NoContent", "HTTP/1.1 204 No Content\r\n\r\n", false, "", true},
      {"NoContentIgnoresItsLength", "HTTP/1.1 204 No Content\r\nContent-Length: 3\r\n\r\n", false, "", true},
      {"ZeroLength", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false, "", true},
      {"ContinueThenOk", "HTTP/1.1 100 Continue\r\n\r\n" + Sized("HTTP/1.1 200 OK\r\n", "after"), false,
       "after", true},
      {"TwoContinues",
       "HTTP/1.1 100 Continue\r\nX: 1\r\n\r\nHTTP/1.1 100 Continue\r\n\r\n" +
           Sized("HTTP/1.1 200 OK\r\n", "a"),
       false, "a", true},
      // An interim response read whole, whatever it says of the connection.
      {"Http10ContinueThenOk", "HTTP/1.0 100 Continue\r\n\r\n" + Sized("HTTP/1.0 200 OK\r\n", "old"), false,
       "old", false},
      {"Http10ContinueThenHttp11Ok", "HTTP/1.0 100 Continue\r\n\r\n" + Sized("HTTP/1.1 200 OK\r\n", "a"),
       false, "a", true},
      {"ContinueAskingToCloseThenOk",
       "HTTP/1.1 100 Continue\r\nConnection: close\r\n\r\n" + Sized("HTTP/1.1 200 OK\r\n", "a"), false, "a",
       false},
      {"ContinueThenOkUntilClose", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n\r\nrest", true, "rest"},
      {"ContinueIgnoresItsLength",
       "HTTP/1.1 100 Continue\r\nContent-Length: 3\r\n\r\n" + Sized("HTTP/1.1 200 OK\r\n", "after"), false,
       "after", true},
      // Lines ended by LF alone, as older servers send them.
      {"BareLineFeeds", "HTTP/1.1 200 OK\nContent-Length: 1\n\nx", false, "x", true},
      {"MixedLineEnds", "HTTP/1.1 200 OK\r\nX: a\nContent-Length: 1\r\nY: b\n\r\nx", false, "x", true},
      {"BareLineFeedsChunked", "HTTP/1.1 200 OK\nTransfer-Encoding: chunked\n\n5\nhello\n0\nTrailer: t\n\n",
       false, "hello", true},
      {"BareLineFeedsAfterContinue", "HTTP/1.1 100 Continue\n\nHTTP/1.1 200 OK\nContent-Length: 1\n\nx",
       false, "x", true},
      {"EmptyLocation", Sized("HTTP/1.1 200 OK\r\nLocation:\r\n", "x"), false, "x", true},
      {"BlankLocation", Sized("HTTP/1.1 200 OK\r\nLocation:   \r\n", "x"), false, "x", true},
      {"BodyAsSent",
       Sized("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n", std::string("\x1f\x8b\0\r\n\xe0\xff", 7)),
       false, std::string("\x1f\x8b\0\r\n\xe0\xff", 7), true},
      {"TransferCodingsBeforeChunkedKept",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n3\r\n\x1f\x8b\x08\r\n0\r\n\r\n", false,
       "\x1f\x8b\x08", true},
      // Folded lines, read as one with llhttp 8 and 9 alike.
      {"FoldedHeader", Sized("HTTP/1.1 200 OK\r\nX-Long: a\r\n b\r\n", "x"), false, "x", true},
      {"FoldedTrailer",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\na\r\n0\r\nT: a\n\tb\r\n\r\n", false, "a",
       true},
      {"FoldedConnectionClose", Sized("HTTP/1.1 200 OK\r\nConnection: keep-alive,\r\n\tclose\r\n", "x"),
       false, "x", false},
      {"FoldedLocation", Sized("HTTP/1.1 200 OK\r\nLocation:\r\n http://elsewhere/\r\n", "x"), false, {}},
      {"FoldedLength", "HTTP/1.1 200 OK\r\nContent-Length:\r\n 1\r\n\r\nx", false, {}},
      {"FoldedTransferEncoding",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip,\r\n chunked\r\n\r\n1\r\na\r\n0\r\n\r\n",
       true,
       {}},
      {"FoldWithNothingToFold", Sized("HTTP/1.1 200 OK\r\n X: a\r\n", "x"), false, {}},
      {"TrailerStartingWithASpace",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\na\r\n0\r\n T: a\r\n\r\n",
       false,
       {}},
      {"BodyAtTheLimit", Sized("HTTP/1.1 200 OK\r\n", Line(kBodyLimit)), false, Line(kBodyLimit), true},
      // Accepted, but the connection is not to be used again.
      {"ConnectionClose", Sized("HTTP/1.1 200 OK\r\nConnection: close\r\n", "x"), false, "x", false},
      {"ConnectionCloseOddCase", Sized("HTTP/1.1 200 OK\r\ncOnNeCtIoN: ClOsE\r\n", "x"), false, "x", false},
      {"ProxyConnectionClose", Sized("HTTP/1.1 200 OK\r\nProxy-Connection: CLOSE\r\n", "x"), false, "x",
       false},
      {"CloseAmongOptions", Sized("HTTP/1.1 200 OK\r\nConnection: keep-alive, Close\r\n", "x"), false, "x",
       false},
      {"BytesAfterTheResponse", Sized("HTTP/1.1 200 OK\r\n", "x") + "HTTP/1.1 200 OK\r\n", false, "x", false},
      {"BytesAfterNoContent", "HTTP/1.1 204 No Content\r\nContent-Length: 3\r\n\r\nabc", false, "", false},
      {"BytesAfterAClosingResponse", Sized("HTTP/1.1 200 OK\r\nConnection: close\r\n", "x") + "junk", false,
       "x", false},
      // Every other status.
      {"MovedPermanently", "HTTP/1.1 301 Moved\r\nLocation: /new/\r\nContent-Length: 0\r\n\r\n", false, {}},
      {"Found", Sized("HTTP/1.1 302 Found\r\n", "x"), false, {}},
      {"NotModified", "HTTP/1.1 304 Not Modified\r\n\r\n", false, {}},
      {"NotFound", Sized("HTTP/1.1 404 Not Found\r\n", "missing"), false, {}},
      {"Unauthorized",
       Sized("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"r\"\r\n", "x"),
       false,
       {}},
      {"ProxyAuthentication", Sized("HTTP/1.1 407 Proxy Authentication Required\r\n", "x"), false, {}},
      {"ServerError", Sized("HTTP/1.1 500 Internal Server Error\r\n", "x"), false, {}},
      {"Unavailable", Sized("HTTP/1.1 503 Service Unavailable\r\n", "x"), false, {}},
      {"Status199", Sized("HTTP/1.1 199 Odd\r\n", "x"), false, {}},
      {"Status600", Sized("HTTP/1.1 600 Odd\r\n", "x"), false, {}},
      {"SwitchingProtocols",
       "HTTP/1.1 101 Switching Protocols\r\nUpgrade: h2c\r\nConnection: Upgrade\r\n\r\n",
       false,
       {}},
      {"Processing", "HTTP/1.1 102 Processing\r\n\r\n" + Sized("HTTP/1.1 200 OK\r\n", "x"), false, {}},
      {"EarlyHints", "HTTP/1.1 103 Early Hints\r\n\r\n" + Sized("HTTP/1.1 200 OK\r\n", "x"), false, {}},
      {"OnlyContinue", "HTTP/1.1 100 Continue\r\n\r\n", true, {}},
      {"LocationWithOk", Sized("HTTP/1.1 200 OK\r\nLocation: http://elsewhere/\r\n", "x"), false, {}},
      {"LocationWithContinue",
       "HTTP/1.1 100 Continue\r\nLocation: /x\r\n\r\n" + Sized("HTTP/1.1 200 OK\r\n", "x"),
       false,
       {}},
      // Unreadable or cut short.
      {"NotHttp", "<html>hello</html>\r\n", true, {}},
      {"StatusNotANumber", Sized("HTTP/1.1 abc OK\r\n", "x"), false, {}},
      {"StatusTooLong", Sized("HTTP/1.1 2000 OK\r\n", "x"), false, {}},
      // Refused as soon as they show, with llhttp 8 as llhttp 9 refuses them, however the rest would go.
      {"StatusWithLeadingZero", "HTTP/1.1 0200", false, {}},
      {"StatusOfTwoDigits", "HTTP/1.1 20 ", false, {}},
      {"EmptyHeaderName", "HTTP/1.1 200 OK\r\n:", false, {}},
      {"SpaceInHeaderName", "HTTP/1.1 200 OK\r\nTransfer Encoding", false, {}},
      {"SpaceBeforeColon", "HTTP/1.1 200 OK\r\nLocation ", false, {}},
      {"LengthThenEmptyTransferCoding",
       "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nTransfer-Encoding:",
       false,
       {}},
      {"LengthInTheTrailer",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\na\r\n0\r\nContent-Length:",
       false,
       {}},
      {"NothingAtAll", "", true, {}},
      // A CR is only half a line end: llhttp alone would take it and any byte after it for one.
      {"BareCrInStatusLine", Sized("HTTP/1.1 200 O\rK\r\n", "x"), false, {}},
      {"BareCrInHeader", Sized("HTTP/1.1 200 OK\r\nX: a\rb\r\n", "x"), false, {}},
      {"BareCrEndsTheHeaders", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\rP/!.1 200 OK\r\n", false, {}},
      {"BareCrBeforeBareLineFeed", Sized("HTTP/1.1 200 OK\r\nX: a\r\r\n", "x"), false, {}},
      {"BareCrAfterChunkSize",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\rxa\r\n0\r\n\r\n",
       false,
       {}},
      {"ClosedInStatusLine", "HTTP/1.1 20", true, {}},
      {"ClosedInHeaders", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n", true, {}},
      {"ClosedInSizedBody", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhel", true, {}},
      {"ClosedInChunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel", true, {}},
      {"ClosedBeforeLastChunk",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n",
       true,
       {}},
      {"BadChunkSize",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nhello\r\n0\r\n\r\n",
       false,
       {}},
      {"ChunkWithoutLineEnd",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nhello\r\n0\r\n\r\n",
       false,
       {}},
      {"ChunkLongerThanItsSize",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabcde3\r\nfgh\r\n0\r\n\r\n",
       false,
       {}},
      {"SpaceAfterChunkSize",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1 \r\na\r\n0\r\n\r\n",
       false,
       {}},
      // Chunk extensions as llhttp 8 and 9 read them alike.
      {"ChunkExtensionsAfterAQuotedValue",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1;a=\"x;y\";b;c=d\r\na\r\n0\r\n\r\n", false, "a",
       true},
      {"ChunkExtensionAfterATokenValue",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1;a=b;c\r\na\r\n0\r\n\r\n",
       false,
       {}},
      {"SemicolonEndsAChunkSizeLine",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1;a=b;\r\na\r\n0\r\n\r\n",
       false,
       {}},
      {"QuotedPairInAChunkExtension",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1;a=\"\\\"\"\r\na\r\n0\r\n\r\n",
       false,
       {}},
      {"LengthAndChunked",
       "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
       false,
       {}},
      {"TwoLengths", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd", false, {}},
      // Line limits: the text of a line, CR LF not counted.
      {"StatusLineAtLimit", Sized("HTTP/1.1 200 " + Line(HttpResponseParser::kLineLimit - 13) + "\r\n", "x"),
       false, "x", true},
      {"StatusLineOverLimit",
       Sized("HTTP/1.1 200 " + Line(HttpResponseParser::kLineLimit - 12) + "\r\n", "x"),
       false,
       {}},
      {"HeaderLineAtLimit",
       Sized("HTTP/1.1 200 OK\r\nX: " + Line(HttpResponseParser::kLineLimit - 3) + "\r\n", "x"), false, "x",
       true},
      {"HeaderLineEndedByLfAtLimit",
       Sized("HTTP/1.1 200 OK\r\nX: " + Line(HttpResponseParser::kLineLimit - 3) + "\n", "x"), false, "x",
       true},
      {"HeaderLineEndedByLfOverLimit",
       Sized("HTTP/1.1 200 OK\r\nX: " + Line(HttpResponseParser::kLineLimit - 2) + "\n", "x"),
       false,
       {}},
      {"HeaderLineOverLimit",
       Sized("HTTP/1.1 200 OK\r\nX: " + Line(HttpResponseParser::kLineLimit - 2) + "\r\n", "x"),
       false,
       {}},
      {"SpacesBeforeValueCount",
       Sized("HTTP/1.1 200 OK\r\nX:" + Line(HttpResponseParser::kLineLimit - 2, ' ') + "a\r\n", "x"),
       false,
       {}},
      {"FoldedLinesCountApart",
       Sized("HTTP/1.1 200 OK\r\nX: " + Line(HttpResponseParser::kLineLimit - 3) + "\r\n " +
                 Line(HttpResponseParser::kLineLimit - 1) + "\r\n",
             "x"),
       false, "x", true},
      {"LineOverLimitWithoutEnd", "HTTP/1.1 200 OK\r\nX: " + Line(HttpResponseParser::kLineLimit), false, {}},
      {"ChunkSizeLineAtLimit",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" +
           Line(HttpResponseParser::kLineLimit - 1, '0') + "1\r\na\r\n0\r\n\r\n",
       false, "a", true},
      {"ChunkSizeLineOverLimit",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + Line(HttpResponseParser::kLineLimit, '0') +
           "1\r\na\r\n0\r\n\r\n",
       false,
       {}},
      {"ChunkExtensionOverLimit",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1;x=" + Line(HttpResponseParser::kLineLimit) +
           "\r\na\r\n0\r\n\r\n",
       false,
       {}},
      {"TrailerOverLimit",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\na\r\n0\r\nT: " +
           Line(HttpResponseParser::kLineLimit) + "\r\n\r\n",
       false,
       {}},
      // All header names and values of a response together; Content-Length: 1 counts 15.
      {"HeadersAtTheLimit",
       Sized("HTTP/1.1 200 OK\r\n" + HeaderBytes(HttpResponseParser::kHeaderBytesLimit - 15), "x"), false,
       "x", true},
      {"HeadersOverTheLimit",
       Sized("HTTP/1.1 200 OK\r\n" + HeaderBytes(HttpResponseParser::kHeaderBytesLimit - 14), "x"),
       false,
       {}},
      {"TrailersCountWithTheHeaders",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n" +
           HeaderBytes(HttpResponseParser::kHeaderBytesLimit - 24 - 2) + "\r\n1\r\na\r\n0\r\nT: yy\r\n\r\n",
       false,
       {}},
      {"LongBodyLineIsNoLine", Sized("HTTP/1.1 200 OK\r\n", Line(kBodyLimit)), false, Line(kBodyLimit), true},
      // The body limit, however the body is framed.
      {"SizedBodyOverLimit", "HTTP/1.1 200 OK\r\nContent-Length: 65\r\n\r\n", false, {}},
      {"HugeLength", "HTTP/1.1 200 OK\r\nContent-Length: 18446744073709551615\r\n\r\n", false, {}},
      {"ChunkedOverLimit",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n20\r\n" + Line(32) + "\r\n21\r\n" + Line(33) +
           "\r\n0\r\n\r\n",
       false,
       {}},
      {"UntilCloseOverLimit", "HTTP/1.1 200 OK\r\n\r\n" + Line(kBodyLimit + 1), true, {}},
  };
  return cases;
}

// What Parse saw once the bytes, and the end of the stream where the row asks for it, had been
// given to the parser.
struct Result {
  Outcome outcome;
  // Empty unless the outcome is Accepted, so check the outcome before comparing it.
  std::string body;
  bool reusable;
};

// Runs one row through a new parser, pieceSize bytes at a time, and reports the final state.
// pieceSize must not be 0, or the loop would never get through a response that has bytes.
Result Parse(const Case& c, std::size_t pieceSize) {
  // No row has a Set-Cookie header, so there is nothing for a callback to receive.
  HttpResponseParser parser(kBodyLimit, nullptr);
  // Stays the answer if the response is empty and the server does not close; neither branch of the
  // test accepts Incomplete.
  Outcome outcome = Outcome::Incomplete;
  std::string_view rest = c.response;
  // Goes on feeding after the outcome is settled. BytesAfterTheResponse depends on this: in
  // one-byte pieces the surplus arrives in later calls, and it must still make the connection
  // unusable.
  while (!rest.empty()) {
    outcome = parser.Feed(rest.substr(0, pieceSize));
    // substr shortens the last piece by itself, but remove_prefix with more than what is left is
    // undefined, hence the minimum. Five bytes in pieces of 2 go as 2, 2 and 1.
    rest.remove_prefix(std::min(pieceSize, rest.size()));
  }
  // The answer replaces that of the last Feed. A body with neither a length nor chunks has its end
  // here, while a sized or chunked body cut short has to turn into a refusal.
  if (c.serverCloses) outcome = parser.EndOfStream();
  // The body is taken from accepted responses alone. Braced initializers run from left to right,
  // so reusability is asked for after the body has been taken.
  return {outcome, outcome == Outcome::Accepted ? parser.TakeBody() : "", parser.ConnectionReusable()};
}

// Carries no state of its own; it ties a row of the table to the test below, which thus runs once
// per row.
class HttpResponseParserCases : public testing::TestWithParam<Case> {};

// The same answer whether the bytes come at once, one by one or in uneven pieces.
TEST_P(HttpResponseParserCases, OutcomeWhateverThePieces) {
  const Case& c = GetParam();
  // The first size exceeds the response, so all of it goes in one call. Size 1 parts each CR from
  // its LF, and 2 and 7 put the cuts at other places. 4096 makes a difference just for longer
  // responses, such as those with header lines of 16003 bytes.
  for (const std::size_t pieceSize :
       {c.response.size() + 1, std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{4096}}) {
    // Adds the piece size to failure messages, which would otherwise name the row but not the
    // split that broke it.
    SCOPED_TRACE("pieces of " + std::to_string(pieceSize));
    const Result result = Parse(c, pieceSize);
    if (c.body) {
      // Ends the test for this row on a mismatch, since the body and reusability expected below
      // have no meaning for another outcome.
      ASSERT_EQ(result.outcome, Outcome::Accepted);
      EXPECT_EQ(result.body, *c.body);
      EXPECT_EQ(result.reusable, c.reusable);
    } else {
      // Incomplete is not enough: the parser must have refused the response by now.
      EXPECT_EQ(result.outcome, Outcome::Rejected);
      EXPECT_FALSE(result.reusable);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Responses, HttpResponseParserCases, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Case>& param) {
                           return std::string(param.param.name);
                         });

// Cookies are handed over for the interim response and for a final one that is refused for its
// status. The header name is matched in any case, and the value arrives without the space after
// the colon but with its attributes, as in "b=2; Path=/".
TEST(HttpResponseParser, HandsOverSetCookieOfEveryResponseInOrder) {
  std::vector<std::string> cookies;
  // Copies the text into a string, so the list does not depend on how long the view stays valid.
  HttpResponseParser parser(kBodyLimit, [&](std::string_view value) { cookies.emplace_back(value); });
  parser.Feed(
      "HTTP/1.1 100 Continue\r\nSet-Cookie: a=1\r\n\r\nHTTP/1.1 404 Not Found\r\nset-cookie: b=2; Path=/\r\n"
      "SET-COOKIE: c=3\r\nContent-Length: 0\r\n\r\n");
  // The refusal comes from status 404, as in the NotFound row; the cookies below must be there all
  // the same.
  EXPECT_EQ(parser.outcome(), Outcome::Rejected);
  EXPECT_EQ(cookies, (std::vector<std::string>{"a=1", "b=2; Path=/", "c=3"}));
}

// Cookies come with a head read whole, so how the bytes were split cannot
// decide whether a broken response leaves any.
TEST(HttpResponseParser, HandsOverCookiesOfWholeHeadsOnly) {
  // In the rows that expect nothing, the Set-Cookie line itself is complete and the fault lies
  // elsewhere in the head. A parser that handed over each cookie at the end of its line would fail
  // them. Once the empty line has ended the head, a later failure takes nothing back: the body cut
  // short after 2 of 5 bytes still leaves a=1. A trailer is treated like a head and gives its
  // cookies too.
  const struct {
    const char* what;
    std::string response;
    std::vector<std::string> cookies;
  } cases[] = {
      {"head breaks at a long line",
       "HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nX: " + Line(HttpResponseParser::kLineLimit) + "\r\n\r\n",
       {}},
      {"head breaks at a bare CR", "HTTP/1.1 302 Found\r\nSet-Cookie: a=1\r\nContent\rLength: 0\r\n\r\n", {}},
      {"status code of two digits", "HTTP/1.1 20 OK\r\nSet-Cookie: a=1\r\nContent-Length: 0\r\n\r\n", {}},
      {"head cut short", "HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nX: 1", {}},
      {"body cut short", "HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nContent-Length: 5\r\n\r\nab", {"a=1"}},
      {"trailer",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\nSet-Cookie: t=1\r\n\r\n",
       {"t=1"}},
  };
  for (const auto& c : cases) {
    for (const std::size_t pieceSize : {c.response.size(), std::size_t{1}, std::size_t{5}}) {
      SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(pieceSize));
      // A new list and a new parser for each size, or cookies of the run before would add to those
      // of this one.
      std::vector<std::string> cookies;
      HttpResponseParser parser(kBodyLimit, [&](std::string_view value) { cookies.emplace_back(value); });
      // Each piece is a temporary string that is gone after the call, so a cookie spread over
      // several pieces has to be kept by the parser until the head is complete.
      for (std::size_t at = 0; at < c.response.size(); at += pieceSize)
        parser.Feed(c.response.substr(at, pieceSize));
      // Matters most for the head cut short: the end of the stream must not release the cookie
      // that was waiting for the rest of its head.
      parser.EndOfStream();
      EXPECT_EQ(cookies, c.cookies);
    }
  }
}

// Once settled, the outcome and the body stay as they are, but reusability can still be lost. The
// order of the checks is the point: the connection is reusable first, and the extra bytes are what
// changes that.
TEST(HttpResponseParser, NothingIsReadAfterTheOutcome) {
  HttpResponseParser parser(kBodyLimit, nullptr);
  ASSERT_EQ(parser.Feed(Sized("HTTP/1.1 200 OK\r\n", "x")), Outcome::Accepted);
  EXPECT_TRUE(parser.ConnectionReusable());
  EXPECT_EQ(parser.Feed("garbage"), Outcome::Accepted);
  // Bytes that no request asked for would be taken for the start of the next response, so the
  // connection has to be given up although this response stays accepted.
  EXPECT_FALSE(parser.ConnectionReusable());
  EXPECT_EQ(parser.EndOfStream(), Outcome::Accepted);
  // Taken last, to show that neither the extra bytes nor the end of the stream were added to the
  // body or cleared it.
  EXPECT_EQ(parser.TakeBody(), "x");
}

}  // namespace
}  // namespace tovinex
