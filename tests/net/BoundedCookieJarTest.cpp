/*
 * Tests a cookie jar from outside: Set-Cookie lines go in, and the Cookie header for a later
 * request is compared as text. The time comes from a clock that the tests move by hand, so expiry
 * is checked without waiting. Separate tests cover order, replacement, the size and count bounds
 * and expiry; a table then runs single Set-Cookie lines, each through a new jar, for parsing and
 * for matching of host and path. The last test calls the date parser directly, with dates it must
 * read and dates it must refuse.
 */
#include "BoundedCookieJar.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tovinex {
namespace {

using namespace std::chrono_literals;
using std::chrono::sys_days;
using std::chrono::sys_seconds;

constexpr const char* kHost = "kvotarium.ru";

// A jar whose clock the test moves.
struct ClockedJar {
  // Midnight at the start of Sunday, 3 January 2027. The Expires dates in the tests are chosen
  // around this moment, so changing it means changing them.
  sys_seconds now = sys_days(std::chrono::year{2027} / 1 / 3);
  // The clock reads now through this, so a copied or moved ClockedJar would still follow the first
  // one's time. Use it where it was made.
  BoundedCookieJar jar{[this] { return now; }};

  // The cookie is stored as if kHost had sent it in answer to a request for path, which matters
  // when the cookie names no path itself.
  void Store(const std::string& setCookie, const std::string& path = "/") {
    jar.StoreSetCookie(setCookie, kHost, path);
  }
  std::string Header(const std::string& path = "/", const std::string& host = kHost) const {
    return jar.CookieHeaderFor(host, path);
  }
};

// The cookie for example.com is refused, as another host sent it, and the one dated 1970 has
// already expired. For /random/ the cookie with the longer path goes first although it was stored
// later.
TEST(BoundedCookieJar, SendsWhatAppliesToTheUrlMostSpecificPathFirst) {
  ClockedJar jar;
  EXPECT_EQ(jar.Header(), "");
  jar.Store("lang=ru; Path=/");
  jar.Store("seen=7; Path=/random", "/random/");
  jar.Store("other=1; Domain=example.com");
  jar.Store("gone=1; Expires=Thu, 01 Jan 1970 00:00:00 GMT");
  EXPECT_EQ(jar.Header(), "lang=ru");
  EXPECT_EQ(jar.Header("/random/"), "seen=7; lang=ru");
}

TEST(BoundedCookieJar, ANewValueReplacesTheOldAndAPastExpiryDeletes) {
  ClockedJar jar;
  jar.Store("sid=1");
  jar.Store("sid=2");
  EXPECT_EQ(jar.Header(), "sid=2");
  jar.Store("sid=x; Max-Age=0");
  EXPECT_EQ(jar.Header(), "");
  jar.Store("sid=3");
  // One second before the jar's clock, which is enough to delete the stored cookie. The value x
  // must not appear.
  jar.Store("sid=x; Expires=Sat, 02 Jan 2027 23:59:59 GMT");
  EXPECT_EQ(jar.Header(), "");
}

TEST(BoundedCookieJar, RefusesACookieOverTheSizeBound) {
  ClockedJar jar;
  const std::string name = "big=";
  // The bound counts name and value but not the equals sign: "big" takes 3 bytes and the value the
  // rest, which makes exactly kMaxCookieBytes. The next one is a byte longer.
  const std::string fits = name + std::string(BoundedCookieJar::kMaxCookieBytes - 3, 'v');
  jar.Store(fits);
  EXPECT_EQ(jar.Header(), fits);
  jar.Store(name + std::string(BoundedCookieJar::kMaxCookieBytes - 2, 'w'));
  // The cookie that is too long is neither cut short nor allowed to remove the earlier one of the
  // same name.
  EXPECT_EQ(jar.Header(), fits);
}

// The names in a Cookie header, in its order.
std::vector<std::string> Names(const std::string& header) {
  std::vector<std::string> names;
  for (std::size_t from = 0; from < header.size();) {
    // The last cookie has no separator after it, so find gives npos and min turns that into the
    // end of the header. The step of 2 then passes the end and stops the loop; an empty header
    // gives an empty list.
    const auto end = std::min(header.find("; ", from), header.size());
    const std::string cookie = header.substr(from, end - from);
    names.push_back(cookie.substr(0, cookie.find('=')));
    from = end + 2;
  }
  return names;
}

TEST(BoundedCookieJar, PastTheCountBoundTheCookieSetLongestAgoGoes) {
  ClockedJar jar;
  // The bound is 50, so this sets c0 to c59. Since c0 is set again after c45, the ten that must go
  // are c1 to c10, leaving c0 and c11 to c59, again 50.
  for (std::size_t i = 0; i < BoundedCookieJar::kMaxCookies + 10; ++i) {
    // Appended, as MinGW's GCC 12 warns wrongly of an overflow in "c" + std::to_string(i).
    jar.Store(std::string("c").append(std::to_string(i)).append("=v"));
    if (i == 45) jar.Store("c0=again");  // set anew, so no longer the oldest
  }
  const std::vector<std::string> names = Names(jar.Header());
  ASSERT_EQ(names.size(), BoundedCookieJar::kMaxCookies);
  // Set anew, c0 keeps its place in the header: it was created first.
  EXPECT_EQ(names.front(), "c0");
  EXPECT_EQ(names[1], "c11");
  EXPECT_EQ(names.back(), "c59");
}

// Fills the jar with one lasting cookie, set first, and 49 that live a minute. If room were made
// by age alone, c0 would be the one to go when "late" arrives.
TEST(BoundedCookieJar, ExpiredCookiesMakeRoomFirst) {
  ClockedJar jar;
  jar.Store("c0=v");
  for (std::size_t i = 1; i < BoundedCookieJar::kMaxCookies; ++i) {
    jar.Store(std::string("c").append(std::to_string(i)).append("=v; Max-Age=60"));
  }
  jar.now += 61s;
  jar.Store("late=1");
  EXPECT_EQ(jar.Header(), "c0=v; late=1");
  // The expired ones are gone, not merely unsent: 48 more fit beside c0 and late.
  for (std::size_t i = 0; i < BoundedCookieJar::kMaxCookies - 2; ++i) {
    jar.Store(std::string("n").append(std::to_string(i)).append("=v"));
  }
  const std::vector<std::string> names = Names(jar.Header());
  ASSERT_EQ(names.size(), BoundedCookieJar::kMaxCookies);
  EXPECT_EQ(names[0], "c0");
  EXPECT_EQ(names[1], "late");
}

// Each cookie is looked at in the very second it expires: at 10 s "short" is already unsent, at 30
// s "dated". The two with both attributes outlive their Expires at 5 s and go at 60 s, whichever
// attribute comes first.
TEST(BoundedCookieJar, ExpiresAndMaxAgeCountFromTheJarsClockAndMaxAgeWins) {
  ClockedJar jar;
  jar.Store("short=1; Max-Age=10");
  jar.Store("dated=1; Expires=Sun, 03 Jan 2027 00:00:30 GMT");
  jar.Store("both=1; Max-Age=60; Expires=Sun, 03 Jan 2027 00:00:05 GMT");
  jar.Store("both2=1; Expires=Sun, 03 Jan 2027 00:00:05 GMT; Max-Age=60");
  jar.Store("session=1");
  EXPECT_EQ(jar.Header(), "short=1; dated=1; both=1; both2=1; session=1");
  jar.now += 10s;
  EXPECT_EQ(jar.Header(), "dated=1; both=1; both2=1; session=1");
  jar.now += 20s;
  EXPECT_EQ(jar.Header(), "both=1; both2=1; session=1");
  jar.now += 30s;
  EXPECT_EQ(jar.Header(), "session=1");
}

// One Set-Cookie from a response to a request for requestPath on
// kvotarium.ru, and the Cookie header of a later request for path on host.
struct ParsingCase {
  const char* name;
  std::string setCookie;
  std::string requestPath;
  std::string host;
  std::string path;
  std::string header;
};

// GoogleTest finds this by its name and argument types and uses it in failure messages; without it
// the case would be printed as raw bytes.
void PrintTo(const ParsingCase& c, std::ostream* out) { *out << c.name; }

class SetCookieParsing : public testing::TestWithParam<ParsingCase> {};

// Each row gets a jar of its own, so no cookie carries over from another. An empty expected header
// means that the cookie was refused, deleted or does not apply to the later request.
TEST_P(SetCookieParsing, StoresWhatRfc6265Keeps) {
  const ParsingCase& c = GetParam();
  ClockedJar jar;
  jar.Store(c.setCookie, c.requestPath);
  EXPECT_EQ(jar.Header(c.path, c.host), c.header);
}

const std::string kSub = "www.kvotarium.ru";

// A row reads: name, Set-Cookie, path of the first request, then host, path and expected header of
// the later one. In DefaultPathNotAbove a cookie from /random/ names no path and gets that folder
// as its own, so a request for / is sent nothing. The names become part of the test names, so they
// must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, SetCookieParsing,
    testing::ValuesIn(std::vector<ParsingCase>{
        {"Plain", "a=b", "/", kHost, "/", "a=b"},
        {"WhitespaceTrimmed", " a \t= b c ; Path = / ", "/", kHost, "/", "a=b c"},
        {"EmptyValue", "a=", "/", kHost, "/", "a="},
        {"ValueWithEquals", "a=b=c", "/", kHost, "/", "a=b=c"},
        {"QuotesKept", "a=\"b\"", "/", kHost, "/", "a=\"b\""},
        {"NoEquals", "ab", "/", kHost, "/", ""},
        {"EmptyName", "=b", "/", kHost, "/", ""},
        {"ControlByteRefused", std::string("a=b\x01"), "/", kHost, "/", ""},
        {"AttributeNamesInAnyCase", "a=b; pATH=/x; mAX-aGE=5", "/", kHost, "/x", "a=b"},
        {"UnknownAttributeIgnored", "a=b; Priority=High; SameSite=Lax", "/", kHost, "/", "a=b"},
        {"HttpOnlyAccepted", "a=b; HttpOnly", "/", kHost, "/", "a=b"},
        {"SecureNeverSentOverHttp", "a=b; Secure", "/", kHost, "/", ""},
        {"SecureInAnyCase", "a=b; sEcUrE=1", "/", kHost, "/", ""},
        // Host-only unless Domain says otherwise.
        {"HostOnlyNotToASubdomain", "a=b", "/", kSub, "/", ""},
        {"HostInAnyCase", "a=b", "/", "KvotaRium.RU", "/", "a=b"},
        {"DomainOfTheHost", "a=b; Domain=kvotarium.ru", "/", kHost, "/", "a=b"},
        {"DomainReachesSubdomains", "a=b; Domain=kvotarium.ru", "/", kSub, "/", "a=b"},
        {"LeadingDotIgnored", "a=b; Domain=.KVOTARIUM.ru", "/", kSub, "/", "a=b"},
        {"ForeignDomainRefused", "a=b; Domain=example.com", "/", kHost, "/", ""},
        {"SubdomainOfTheHostRefused", "a=b; Domain=www.kvotarium.ru", "/", kSub, "/", ""},
        {"SuffixWithoutADotRefused", "a=b; Domain=otarium.ru", "/", kHost, "/", ""},
        {"NotToALookalikeHost", "a=b; Domain=kvotarium.ru", "/", "xkvotarium.ru", "/", ""},
        {"EmptyDomainIgnored", "a=b; Domain=", "/", kSub, "/", ""},
        // Path, and the default path of the request's.
        {"DefaultPathOfTheRoot", "a=b", "/", kHost, "/random/", "a=b"},
        {"DefaultPathOfASubfolder", "a=b", "/random/", kHost, "/random/", "a=b"},
        {"DefaultPathNotAbove", "a=b", "/random/", kHost, "/", ""},
        {"DefaultPathOfAFile", "a=b", "/random/page", kHost, "/random", "a=b"},
        {"DefaultPathWithoutTheQuery", "a=b", "/x?y=/z/w", kHost, "/", "a=b"},
        {"RelativePathTakesTheDefault", "a=b; Path=random", "/random/", kHost, "/", ""},
        {"PathMatchesBelowIt", "a=b; Path=/random", "/", kHost, "/random/x", "a=b"},
        {"PathIsNoBarePrefix", "a=b; Path=/random", "/", kHost, "/randomly", ""},
        {"PathEndingInASlash", "a=b; Path=/random/", "/", kHost, "/random/", "a=b"},
        {"PathWithASlashNotWithout", "a=b; Path=/random/", "/", kHost, "/random", ""},
        {"QueryIgnoredInMatching", "a=b; Path=/r", "/", kHost, "/r?x", "a=b"},
        // Max-Age and Expires.
        {"MaxAgeNegativeDeletes", "a=b; Max-Age=-1", "/", kHost, "/", ""},
        {"MaxAgeNotANumberIgnored", "a=b; Max-Age=1x", "/", kHost, "/", "a=b"},
        {"MaxAgePlusSignIgnored", "a=b; Max-Age=+0", "/", kHost, "/", "a=b"},
        {"MaxAgeHugeKept", "a=b; Max-Age=99999999999999999999999", "/", kHost, "/", "a=b"},
        {"LastMaxAgeCounts", "a=b; Max-Age=0; Max-Age=60", "/", kHost, "/", "a=b"},
        {"ExpiresInTheFuture", "a=b; Expires=Wed, 01 Jan 2031 00:00:00 GMT", "/", kHost, "/", "a=b"},
        {"ExpiresUnreadableIgnored", "a=b; Expires=someday", "/", kHost, "/", "a=b"},
        {"ExpiresInThePastDeletes", "a=b; Expires=Sun, 06 Nov 1994 08:49:37 GMT", "/", kHost, "/", ""},
        {"ExpiresOfAnsiC", "a=b; Expires=Sun Nov  6 08:49:37 1994", "/", kHost, "/", ""},
        {"ExpiresOfRfc850", "a=b; Expires=Sunday, 06-Nov-94 08:49:37 GMT", "/", kHost, "/", ""},
    }),
    [](const testing::TestParamInfo<ParsingCase>& param) { return std::string(param.param.name); });

// The first four rows are one moment in different notations, so weekday, letter case, order and
// separators must not matter. A year of two digits is given its century: 94 is read as 1994 but 69
// as 2069. Each refused row spoils one thing, to show which check turned it away.
TEST(CookieDate, ReadsTheDatesServersWrite) {
  using std::chrono::hours;
  using std::chrono::minutes;
  using std::chrono::seconds;
  const sys_seconds nov6 = sys_days(std::chrono::year{1994} / 11 / 6) + hours(8) + minutes(49) + seconds(37);
  struct {
    const char* text;
    std::optional<sys_seconds> date;
  } cases[] = {
      {"Sun, 06 Nov 1994 08:49:37 GMT", nov6},
      {"Sunday, 06-Nov-94 08:49:37 GMT", nov6},
      {"Sun Nov  6 08:49:37 1994", nov6},
      {"6 nOVEMBER 1994 8:49:37", nov6},
      {"Thu, 01 Jan 1970 00:00:00 GMT", sys_days(std::chrono::year{1970} / 1 / 1)},
      {"01 Jan 69 00:00:00", sys_days(std::chrono::year{2069} / 1 / 1)},
      {"01 Jan 1601 00:00:00", sys_days(std::chrono::year{1601} / 1 / 1)},
      {"29 Feb 2028 23:59:59",
       sys_days(std::chrono::year{2028} / 2 / 29) + hours(23) + minutes(59) + seconds(59)},
      {"31 Dec 9999 23:59:59",
       sys_days(std::chrono::year{9999} / 12 / 31) + hours(23) + minutes(59) + seconds(59)},
      {"", std::nullopt},
      {"Sun, 06 Nov 1994 GMT", std::nullopt},        // no time
      {"Sun, Nov 1994 08:49:37 GMT", std::nullopt},  // no day
      {"Sun, 06 1994 08:49:37 GMT", std::nullopt},   // no month
      {"Sun, 06 Nov 08:49:37 GMT", std::nullopt},    // no year
      {"31 Dec 1600 23:59:59", std::nullopt},        // before 1601
      {"29 Feb 2027 00:00:00", std::nullopt},        // no such day
      {"32 Jan 2027 00:00:00", std::nullopt},
      {"01 Jan 2027 24:00:00", std::nullopt},
      {"01 Jan 2027 00:60:00", std::nullopt},
      {"01 Jan 2027 00:00:60", std::nullopt},
      {"01 Jan 20270 00:00:00", std::nullopt},  // a year of five digits
      {"001 Jan 2027 00:00:00", std::nullopt},  // a day of three digits
  };
  // Adding the text to the message names the row that failed, since all rows share this one line.
  for (const auto& c : cases) EXPECT_EQ(ParseCookieDate(c.text), c.date) << c.text;
}

}  // namespace
}  // namespace tovinex
