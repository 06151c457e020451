#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tovinex::sample_site {

// A request head as the sample site understands it: request line and header
// fields. Requests come from test tools, so the parser is strict and never
// trusts a length or a count it reads.
struct HttpRequest {
  std::string method;
  std::string target;
  int minorVersion = 1;  // HTTP/1.x
  std::vector<std::pair<std::string, std::string>> headers;

  // The first field of that name (letter case ignored), if any.
  std::optional<std::string_view> Header(std::string_view name) const;
  // HTTP/1.1 keeps the connection unless told "close"; HTTP/1.0 only when told "keep-alive".
  bool KeepsAlive() const;
  bool HasCookie(std::string_view name) const;
};

// Length of the head at the start of buffer, up to and including the empty
// line that ends it (CR LF or a bare LF); 0 while it is incomplete.
std::size_t HeadLength(std::string_view buffer);

// Parses a complete head; nothing when it is malformed.
std::optional<HttpRequest> ParseRequestHead(std::string_view head);

}  // namespace tovinex::sample_site
