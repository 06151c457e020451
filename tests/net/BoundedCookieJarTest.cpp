/*
 * Checks which cookies a jar sends back, replaces, refuses and drops. Most tests feed Set-Cookie
 * strings through StoreSetCookie and read the outcome from the Cookie header or cookiesForUrl. The
 * last one instead plants a full list directly, to control the expiry times. Each test makes its
 * own jar, so no cookies carry over.
 */
#include "BoundedCookieJar.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QNetworkCookie>

#include <string>

namespace tovinex {
namespace {

const QUrl kFront("http://kvotarium.ru/");
const QUrl kRandom("http://kvotarium.ru/random/");

TEST(BoundedCookieJar, SendsWhatAppliesToTheUrlMostSpecificPathFirst) {
  BoundedCookieJar jar;
  EXPECT_EQ(jar.CookieHeaderFor(kFront), "");
  jar.StoreSetCookie("lang=ru; Path=/", kFront);
  // Set after lang yet expected first: the longer path decides, not the order of setting.
  jar.StoreSetCookie("seen=7; Path=/random", kRandom);
  // A host may not set a cookie for an unrelated domain, so neither header shows it.
  jar.StoreSetCookie("other=1; Domain=example.com", kFront);
  jar.StoreSetCookie("gone=1; Expires=Thu, 01 Jan 1970 00:00:00 GMT", kFront);
  EXPECT_EQ(jar.CookieHeaderFor(kFront), "lang=ru");
  EXPECT_EQ(jar.CookieHeaderFor(kRandom), "seen=7; lang=ru");
}

TEST(BoundedCookieJar, ANewValueReplacesTheOldAndAPastExpiryDeletes) {
  BoundedCookieJar jar;
  jar.StoreSetCookie("sid=1", kFront);
  jar.StoreSetCookie("sid=2", kFront);
  EXPECT_EQ(jar.CookieHeaderFor(kFront), "sid=2");
  // Deletion goes by the cookie's identity, not its value: x removes the stored 2.
  jar.StoreSetCookie("sid=x; Max-Age=0", kFront);
  EXPECT_EQ(jar.CookieHeaderFor(kFront), "");
}

TEST(BoundedCookieJar, RefusesACookieOverTheSizeBound) {
  BoundedCookieJar jar;
  const std::string name = "big=";
  // The bound covers name and value without the equals sign: 3 bytes of "big" plus kMaxCookieBytes
  // - 3 is exactly the limit. One byte more is refused below, and the earlier value stays.
  jar.StoreSetCookie(name + std::string(BoundedCookieJar::kMaxCookieBytes - 3, 'v'), kFront);
  EXPECT_EQ(jar.CookieHeaderFor(kFront), name + std::string(BoundedCookieJar::kMaxCookieBytes - 3, 'v'));
  jar.StoreSetCookie(name + std::string(BoundedCookieJar::kMaxCookieBytes - 2, 'w'), kFront);
  EXPECT_EQ(jar.CookieHeaderFor(kFront), name + std::string(BoundedCookieJar::kMaxCookieBytes - 3, 'v'));
}

TEST(BoundedCookieJar, PastTheCountBoundTheCookieSetLongestAgoGoes) {
  BoundedCookieJar jar;
  for (int i = 0; i < BoundedCookieJar::kMaxCookies + 10; ++i) {
    // Appended, as MinGW's GCC 12 warns wrongly of an overflow in "c" + std::to_string(i).
    jar.StoreSetCookie(std::string("c").append(std::to_string(i)).append("=v"), kFront);
    // With a bound of 50, c0 to c59 make 60 names, so ten must go. Renewing c0 before the jar
    // fills puts it behind c45, and c1 to c10 go instead.
    if (i == 45) jar.StoreSetCookie("c0=again", kFront);  // set anew, so no longer the oldest
  }
  const QList<QNetworkCookie> kept = jar.cookiesForUrl(kFront);
  ASSERT_EQ(kept.size(), BoundedCookieJar::kMaxCookies);
  QStringList names;
  for (const QNetworkCookie& cookie : kept) names << QString::fromLatin1(cookie.name());
  EXPECT_TRUE(names.contains("c0"));
  EXPECT_FALSE(names.contains("c1"));
  EXPECT_FALSE(names.contains("c10"));
  EXPECT_TRUE(names.contains("c11"));
  EXPECT_TRUE(names.contains("c59"));
}

// A jar whose cookies can be aged in place.
class AgedJar : public BoundedCookieJar {
 public:
  using QNetworkCookieJar::allCookies;
  using QNetworkCookieJar::setAllCookies;
};

TEST(BoundedCookieJar, ExpiredCookiesMakeRoomFirst) {
  AgedJar jar;
  QList<QNetworkCookie> cookies;
  for (int i = 0; i < BoundedCookieJar::kMaxCookies; ++i) {
    QNetworkCookie cookie(QByteArray("c") + QByteArray::number(i), "v");
    cookie.setDomain("kvotarium.ru");
    cookie.setPath("/");
    // Only c0, the oldest, has no expiry, so dropping by age alone would lose it.
    if (i > 0) cookie.setExpirationDate(QDateTime::currentDateTimeUtc().addSecs(-1));
    cookies << cookie;
  }
  jar.setAllCookies(cookies);
  jar.StoreSetCookie("late=1", kFront);
  // Reads the raw list, because cookiesForUrl leaves out expired cookies and would hide any still
  // stored.
  const QList<QNetworkCookie> kept = jar.allCookies();
  ASSERT_EQ(kept.size(), 2);
  EXPECT_EQ(kept[0].name(), "c0");
  EXPECT_EQ(kept[1].name(), "late");
}

}  // namespace
}  // namespace tovinex
