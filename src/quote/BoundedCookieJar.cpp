/*
 * Turns Set-Cookie values into entries of an in-memory list and builds Cookie headers from that
 * list. StoreSetCookie splits the text into a pair and its attributes, checks them against the
 * request's host and path, then adds, replaces or deletes an entry; CookieHeaderFor filters and
 * orders the entries for a later request. Both go through cookies_ and the injected clock without
 * a lock, so calls must not overlap across threads. Parsing works on views into the caller's text,
 * and only what an entry keeps is copied.
 */
#include "BoundedCookieJar.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tovinex {

namespace {

using std::chrono::sys_seconds;

// The two ends of the time range serve as markers, so a plain comparison with now handles session
// cookies and deletions without a separate flag.
constexpr sys_seconds kSession = sys_seconds::max();
constexpr sys_seconds kEarliest = sys_seconds::min();
// Far beyond any run, and far from overflowing when added to now.
constexpr long long kMaxAgeCap = 1'000'000'000'000LL;

std::string_view TrimWhitespace(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// ASCII only and independent of the locale; bytes from 0x80 up pass through unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lowered(std::string_view text) {
  std::string lowered(text);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), Lower);
  return lowered;
}

bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Control bytes would go back to the server inside the request's Cookie line.
bool HasControlByte(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    // Where char is signed, bytes from 0x80 up would be negative and count as control bytes
    // without this cast.
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && byte != '\t') || byte == 0x7f;
  });
}

// Keeps suffix matching to host names: without it a cookie for "0.0.1" would match the host
// 127.0.0.1. A colon marks an IPv6 address.
bool IsAddress(std::string_view host) {
  return host.find_first_not_of("0123456789.") == std::string_view::npos || host.find(':') != host.npos;
}

bool DomainMatches(std::string_view host, std::string_view domain) {
  if (host == domain) return true;
  return host.size() > domain.size() && host.ends_with(domain) &&
         host[host.size() - domain.size() - 1] == '.' && !IsAddress(host);
}

std::string_view WithoutQuery(std::string_view path) { return path.substr(0, path.find_first_of("?#")); }

// The directory of the request path, without its last slash: "/a/b?x=/y" gives "/a", while "/a"
// gives "/". The query goes first, as a slash inside it would otherwise be taken for the last one.
std::string DefaultPath(std::string_view requestPath) {
  const std::string_view path = WithoutQuery(requestPath);
  if (path.empty() || path.front() != '/') return "/";
  const auto last = path.rfind('/');
  return last == 0 ? "/" : std::string(path.substr(0, last));
}

// cookiePath must not be empty, which holds because stored paths start with a slash. "/a" covers
// "/a" and "/a/b" but not "/ab"; "/a/" covers "/a/b" through its own trailing slash.
bool PathMatches(std::string_view requestPath, std::string_view cookiePath) {
  const std::string_view path = WithoutQuery(requestPath);
  if (!path.starts_with(cookiePath)) return false;
  return path.size() == cookiePath.size() || cookiePath.back() == '/' || path[cookiePath.size()] == '/';
}

// A Max-Age value: an optional minus and digits, else nothing.
std::optional<long long> DeltaSeconds(std::string_view text) {
  const bool negative = text.starts_with('-');
  const std::string_view digits = negative ? text.substr(1) : text;
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), IsDigit)) return std::nullopt;
  long long delta = 0;
  // Clamping at each digit keeps the product within long long however many digits arrive; later
  // digits leave the value at the cap.
  for (char c : digits) delta = std::min(delta * 10 + (c - '0'), kMaxAgeCap);
  return negative ? -delta : delta;
}

// The digits a date token starts with, when there are from min to max of
// them and no digit follows.
std::optional<int> LeadingNumber(std::string_view token, std::size_t min, std::size_t max,
                                 std::size_t* length = nullptr) {
  std::size_t count = 0;
  int value = 0;
  while (count < token.size() && IsDigit(token[count])) {
    if (count == max) return std::nullopt;
    value = value * 10 + (token[count] - '0');
    ++count;
  }
  if (count < min) return std::nullopt;
  if (length != nullptr) *length = count;
  return value;
}

struct Hms {
  int hour, minute, second;
};

// Reads three fields of one or two digits with colons between them. Text after the seconds is
// ignored, so "7:08:09x" passes; ranges are left to ParseCookieDate.
std::optional<Hms> TimeOfDay(std::string_view token) {
  std::array<int, 3> fields{};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    std::size_t length = 0;
    const auto field = LeadingNumber(token, 1, 2, &length);
    if (!field) return std::nullopt;
    fields[i] = *field;
    token.remove_prefix(length);
    if (i < 2) {
      if (!token.starts_with(':')) return std::nullopt;
      token.remove_prefix(1);
    }
  }
  return Hms{fields[0], fields[1], fields[2]};
}

std::optional<unsigned> Month(std::string_view token) {
  static constexpr std::array<std::string_view, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                               "jul", "aug", "sep", "oct", "nov", "dec"};
  // Only the first three letters count, so "March" gives 3 just as "mar" does.
  if (token.size() < 3) return std::nullopt;
  const auto month = std::find_if(kMonths.begin(), kMonths.end(), [&](std::string_view name) {
    return SameLetters(token.substr(0, 3), name);
  });
  if (month == kMonths.end()) return std::nullopt;
  return static_cast<unsigned>(month - kMonths.begin() + 1);
}

// The colon (0x3a) falls between two of these ranges on purpose: it has to stay inside a token for
// TimeOfDay to see the whole time.
bool IsDateDelimiter(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte == 0x09 || (byte >= 0x20 && byte <= 0x2f) || (byte >= 0x3b && byte <= 0x40) ||
         (byte >= 0x5b && byte <= 0x60) || (byte >= 0x7b && byte <= 0x7e);
}

}  // namespace

// Each token fills the first field still open that accepts it, in the order time, day, month,
// year. In "Tue, 05-Mar-24 07:08:09 GMT", "Tue" fits nothing, "05" becomes the day, "Mar" the
// month, and "24" the year because the day is taken. A four-digit year ahead of the day still
// works, since the day refuses more than two digits.
std::optional<sys_seconds> ParseCookieDate(std::string_view text) {
  std::optional<Hms> time;
  std::optional<int> day, year;
  std::optional<unsigned> month;
  while (!text.empty()) {
    const auto start = std::find_if_not(text.begin(), text.end(), IsDateDelimiter);
    const auto end = std::find_if(start, text.end(), IsDateDelimiter);
    const std::string_view token(start, end);
    text.remove_prefix(static_cast<std::size_t>(end - text.begin()));
    if (token.empty()) continue;
    if (!time && (time = TimeOfDay(token))) continue;
    if (!day && (day = LeadingNumber(token, 1, 2))) continue;
    if (!month && (month = Month(token))) continue;
    if (!year) year = LeadingNumber(token, 2, 4);
  }
  if (!time || !day || !month || !year) return std::nullopt;
  // Two-digit years: 70 to 99 become 1970 to 1999, and 0 to 69 become 2000 to 2069.
  if (*year >= 70 && *year <= 99) *year += 1900;
  if (*year <= 69) *year += 2000;
  if (*year < 1601 || time->hour > 23 || time->minute > 59 || time->second > 59) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year{*year}, std::chrono::month{*month},
                                         std::chrono::day{static_cast<unsigned>(*day)}};
  // Rejects days the month does not have, such as 0 or 30 February.
  if (!date.ok()) return std::nullopt;
  return sys_seconds(std::chrono::sys_days(date)) + std::chrono::hours(time->hour) +
         std::chrono::minutes(time->minute) + std::chrono::seconds(time->second);
}

BoundedCookieJar::BoundedCookieJar(Clock now) : now_(std::move(now)) {}

sys_seconds BoundedCookieJar::SystemNow() {
  return std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now());
}

void BoundedCookieJar::StoreSetCookie(std::string_view setCookie, std::string_view host,
                                      std::string_view path) {
  const std::string_view pair = setCookie.substr(0, setCookie.find(';'));
  const auto equals = pair.find('=');
  if (equals == std::string_view::npos) return;
  Cookie cookie;
  cookie.name = TrimWhitespace(pair.substr(0, equals));
  cookie.value = TrimWhitespace(pair.substr(equals + 1));
  if (cookie.name.empty() || cookie.name.size() + cookie.value.size() > kMaxCookieBytes ||
      HasControlByte(cookie.name) || HasControlByte(cookie.value)) {
    return;
  }

  const sys_seconds now = now_();
  std::optional<sys_seconds> expires, maxAge;
  std::string domain;
  std::optional<std::string> cookiePath;
  bool secure = false;
  // What remains is either empty or starts with a semicolon, and each pass restores that, so
  // dropping one character at the top of the loop is sound. A repeated attribute overrides the
  // earlier one if its value is usable.
  std::string_view attributes = setCookie.substr(pair.size());
  while (!attributes.empty()) {
    attributes.remove_prefix(1);  // the ';'
    const std::string_view attribute = attributes.substr(0, attributes.find(';'));
    attributes.remove_prefix(attribute.size());
    const auto split = attribute.find('=');
    const std::string_view name = TrimWhitespace(attribute.substr(0, split));
    const std::string_view value =
        split == std::string_view::npos ? std::string_view() : TrimWhitespace(attribute.substr(split + 1));
    if (SameLetters(name, "expires")) {
      if (const auto date = ParseCookieDate(value)) expires = *date;
    } else if (SameLetters(name, "max-age")) {
      if (const auto delta = DeltaSeconds(value)) {
        // Zero or less gives a time no clock can precede, so the cookie counts as expired at once.
        maxAge = *delta <= 0 ? kEarliest : now + std::chrono::seconds(*delta);
      }
    } else if (SameLetters(name, "domain")) {
      if (!value.empty()) domain = Lowered(value.starts_with('.') ? value.substr(1) : value);
    } else if (SameLetters(name, "path")) {
      cookiePath = value.starts_with('/') ? std::string(value) : DefaultPath(path);
    } else if (SameLetters(name, "secure")) {
      secure = true;
    }
  }
  if (secure) return;  // never to be sent over plain HTTP

  const std::string requestHost = Lowered(host);
  if (domain.empty()) {
    cookie.domain = requestHost;
  } else {
    if (!DomainMatches(requestHost, domain)) return;
    cookie.domain = std::move(domain);
    cookie.hostOnly = false;
  }
  cookie.path = cookiePath ? std::move(*cookiePath) : DefaultPath(path);
  // Max-Age wins over Expires wherever each stands in the header; with neither, the cookie lasts
  // for the run.
  cookie.expiry = maxAge ? *maxAge : expires ? *expires : kSession;
  cookie.created = cookie.set = ++sequence_;

  // Name, domain and path together identify a cookie. The old entry goes before the expiry check
  // below, which is how an expired cookie deletes a stored one.
  const auto old = std::find_if(cookies_.begin(), cookies_.end(), [&](const Cookie& kept) {
    return kept.name == cookie.name && kept.domain == cookie.domain && kept.path == cookie.path;
  });
  if (old != cookies_.end()) {
    cookie.created = old->created;
    cookies_.erase(old);
  }
  if (cookie.expiry <= now) return;  // a deletion
  cookies_.push_back(std::move(cookie));
  if (cookies_.size() > kMaxCookies) Evict(now);
}

void BoundedCookieJar::Evict(sys_seconds now) {
  std::erase_if(cookies_, [now](const Cookie& kept) { return kept.expiry <= now; });
  while (cookies_.size() > kMaxCookies) {
    // Setting A, B, then A again leaves A with created 1 and set 3, and B with 2 and 2: B is
    // evicted first, though A still leads in the header when their paths are equally long.
    cookies_.erase(std::min_element(cookies_.begin(), cookies_.end(),
                                    [](const Cookie& a, const Cookie& b) { return a.set < b.set; }));
  }
}

std::string BoundedCookieJar::CookieHeaderFor(std::string_view host, std::string_view path) const {
  const sys_seconds now = now_();
  const std::string requestHost = Lowered(host);
  std::vector<const Cookie*> applicable;
  for (const Cookie& cookie : cookies_) {
    const bool hostApplies =
        cookie.hostOnly ? requestHost == cookie.domain : DomainMatches(requestHost, cookie.domain);
    // Expired entries are only skipped here; they leave the list when replaced or in Evict.
    if (hostApplies && PathMatches(path, cookie.path) && cookie.expiry > now) applicable.push_back(&cookie);
  }
  // Longer paths come first, then older cookies. No two entries share a created number, so the
  // order is fully determined although std::sort is not stable.
  std::sort(applicable.begin(), applicable.end(), [](const Cookie* a, const Cookie* b) {
    if (a->path.size() != b->path.size()) return a->path.size() > b->path.size();
    return a->created < b->created;
  });
  std::string header;
  for (const Cookie* cookie : applicable) {
    if (!header.empty()) header += "; ";
    header += cookie->name + "=" + cookie->value;
  }
  return header;
}

}  // namespace tovinex
