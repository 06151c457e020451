// The response reader fed arbitrary bytes in arbitrary pieces, then the end of
// the stream. Input: one byte picks the body limit, one the number of piece
// sizes, then the sizes (0: all that is left), then the bytes from the server.
// Never a crash; an outcome, once reached, never changes; an accepted body
// fits the limit; and the pieces change nothing against one whole read.
// The cookies set go into a cookie jar, whose Cookie header must stay one
// line of at most kMaxCookies pairs.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "BoundedCookieJar.h"
#include "HttpResponseParser.h"

namespace {

using tovinex::HttpResponseParser;
using Outcome = HttpResponseParser::Outcome;

constexpr std::array<std::size_t, 6> kBodyLimits = {0, 1, 7, 64, 4096, 16 * 1024 * 1024};
constexpr std::size_t kMaxPieceSizes = 8;

// Names the broken invariant before the abort that libFuzzer reports.
#define Require(condition) \
  ((condition) ? void() : (std::fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, #condition), std::abort()))

struct Result {
  Outcome outcome = Outcome::Incomplete;
  std::string body;
  bool reusable = false;
  std::vector<std::string> cookies;
};

// Reads stream in pieces of the sizes given, over and over, then ends it.
Result Read(std::string_view stream, std::span<const std::uint8_t> pieceSizes, std::size_t bodyLimit) {
  Result result;
  HttpResponseParser parser(bodyLimit, [&](std::string_view setCookie) {
    Require(result.outcome == Outcome::Incomplete);
    result.cookies.emplace_back(setCookie);
  });
  const auto step = [&](Outcome outcome) {
    Require(outcome == parser.outcome());
    if (result.outcome != Outcome::Incomplete) Require(outcome == result.outcome);
    result.outcome = outcome;
  };
  for (std::size_t i = 0; !stream.empty(); ++i) {
    const std::size_t size = pieceSizes.empty() ? 0 : pieceSizes[i % pieceSizes.size()];
    const std::string_view piece = stream.substr(0, size == 0 ? stream.size() : size);
    step(parser.Feed(piece));
    stream.remove_prefix(piece.size());
  }
  step(parser.EndOfStream());
  Require(result.outcome != Outcome::Incomplete);
  result.reusable = parser.ConnectionReusable();
  Require(!result.reusable || result.outcome == Outcome::Accepted);
  if (result.outcome == Outcome::Accepted) {
    result.body = parser.TakeBody();
    Require(result.body.size() <= bodyLimit);
  }
  return result;
}

void KeepCookies(const std::vector<std::string>& cookies) {
  using tovinex::BoundedCookieJar;
  BoundedCookieJar jar([] { return std::chrono::sys_seconds(std::chrono::seconds(1'800'000'000)); });
  for (const std::string& cookie : cookies) jar.StoreSetCookie(cookie, "kvotarium.ru", "/random/");
  for (const char* path : {"/", "/random/"}) {
    const std::string header = jar.CookieHeaderFor("kvotarium.ru", path);
    std::size_t pairs = 0;
    for (std::size_t from = 0; from < header.size(); ++pairs) {
      const std::size_t end = std::min(header.find("; ", from), header.size());
      const std::string_view pair = std::string_view(header).substr(from, end - from);
      Require(pair.find('=') != std::string_view::npos && pair.front() != '=');
      from = end + 2;
    }
    Require(pairs <= BoundedCookieJar::kMaxCookies);
    for (const char c : header) Require((static_cast<unsigned char>(c) >= 0x20 || c == '\t') && c != '\x7f');
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> input(data, size);
  if (input.size() < 2) return 0;
  const std::size_t bodyLimit = kBodyLimits[input[0] % kBodyLimits.size()];
  const std::size_t sizeCount = std::min<std::size_t>(input[1] % (kMaxPieceSizes + 1), input.size() - 2);
  const auto pieceSizes = input.subspan(2, sizeCount);
  const auto bytes = input.subspan(2 + sizeCount);
  const std::string_view stream(reinterpret_cast<const char*>(bytes.data()), bytes.size());

  const Result inPieces = Read(stream, pieceSizes, bodyLimit);
  const Result whole = Read(stream, {}, bodyLimit);
  Require(inPieces.outcome == whole.outcome);
  Require(inPieces.body == whole.body);
  Require(inPieces.reusable == whole.reusable);
  Require(inPieces.cookies == whole.cookies);
  KeepCookies(whole.cookies);
  return 0;
}
