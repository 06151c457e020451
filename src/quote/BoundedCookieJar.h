#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovinex {

// The site's cookies for the run, in memory only, by RFC 6265 for a client
// that speaks plain HTTP: a Secure cookie could never be sent, so none is
// kept. A server cannot make the jar grow without end: a cookie whose name
// and value exceed kMaxCookieBytes is refused, and past kMaxCookies the
// expired cookies go first, then the ones set longest ago.
class BoundedCookieJar {
 public:
  static constexpr std::size_t kMaxCookies = 50;
  static constexpr std::size_t kMaxCookieBytes = 4096;
  using Clock = std::function<std::chrono::sys_seconds()>;

  explicit BoundedCookieJar(Clock now = SystemNow);

  // Keeps the cookie of one Set-Cookie header value of a response to a
  // request for path on host.
  void StoreSetCookie(std::string_view setCookie, std::string_view host, std::string_view path);
  // The value of the Cookie header of a request for path on host; empty
  // when no cookie applies.
  std::string CookieHeaderFor(std::string_view host, std::string_view path) const;

  static std::chrono::sys_seconds SystemNow();

 private:
  struct Cookie {
    std::string name;
    std::string value;
    std::string domain;
    std::string path;
    bool hostOnly = true;
    std::chrono::sys_seconds expiry;
    std::uint64_t created = 0;  // kept when the cookie is set anew, for the order in the header
    std::uint64_t set = 0;      // renewed each time, for the order of eviction
  };

  void Evict(std::chrono::sys_seconds now);

  Clock now_;
  std::vector<Cookie> cookies_;
  std::uint64_t sequence_ = 0;
};

// The date of an Expires attribute by RFC 6265's algorithm; nothing for a
// text that holds no valid date.
std::optional<std::chrono::sys_seconds> ParseCookieDate(std::string_view text);

}  // namespace tovinex
