#pragma once

#include <QNetworkCookieJar>

#include <string>
#include <string_view>

namespace tovinex {

// The site's cookies for the run, in memory only. A server cannot make it grow
// without end: a cookie whose name and value exceed kMaxCookieBytes is
// refused, and past kMaxCookies the expired cookies go first, then the ones
// set longest ago.
class BoundedCookieJar : public QNetworkCookieJar {
 public:
  static constexpr qsizetype kMaxCookies = 50;
  static constexpr qsizetype kMaxCookieBytes = 4096;

  using QNetworkCookieJar::QNetworkCookieJar;

  // Keeps the cookies of one Set-Cookie header value of a response from url.
  void StoreSetCookie(std::string_view setCookie, const QUrl& url);
  // The value of the Cookie header of a request to url; empty when none applies.
  std::string CookieHeaderFor(const QUrl& url) const;

 protected:
  bool insertCookie(const QNetworkCookie& cookie) override;
};

}  // namespace tovinex
