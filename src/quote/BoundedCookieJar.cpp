/*
 * Both directions lean on Qt's jar: setCookiesFromUrl offers each parsed cookie to the
 * insertCookie override, which applies the limits, and cookiesForUrl picks what a request sends
 * back.
 */
#include "BoundedCookieJar.h"

#include <QDateTime>
#include <QNetworkCookie>

namespace tovinex {

void BoundedCookieJar::StoreSetCookie(std::string_view setCookie, const QUrl& url) {
  const QByteArray value(setCookie.data(), static_cast<qsizetype>(setCookie.size()));
  setCookiesFromUrl(QNetworkCookie::parseCookies(value), url);
}

std::string BoundedCookieJar::CookieHeaderFor(const QUrl& url) const {
  std::string header;
  for (const QNetworkCookie& cookie : cookiesForUrl(url)) {
    if (!header.empty()) header += "; ";
    header += cookie.toRawForm(QNetworkCookie::NameAndValueOnly).toStdString();
  }
  return header;
}

bool BoundedCookieJar::insertCookie(const QNetworkCookie& cookie) {
  if (cookie.name().size() + cookie.value().size() > kMaxCookieBytes) return false;
  // The base returns false for an already expired cookie, after removing the stored one it
  // replaces; nothing was added, so no trimming is needed.
  if (!QNetworkCookieJar::insertCookie(cookie)) return false;
  QList<QNetworkCookie> cookies = allCookies();
  if (cookies.size() <= kMaxCookies) return true;
  const QDateTime now = QDateTime::currentDateTimeUtc();
  cookies.removeIf(
      [&now](const QNetworkCookie& kept) { return !kept.isSessionCookie() && kept.expirationDate() < now; });
  // A replaced cookie moves to the end, so the front holds the ones set longest ago.
  while (cookies.size() > kMaxCookies) cookies.removeFirst();
  // setAllCookies replaces the list without calling insertCookie, so this does not recurse.
  setAllCookies(cookies);
  return true;
}

}  // namespace tovinex
