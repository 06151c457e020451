/*
 * Turns the raw bytes of a request head into an HttpRequest and answers questions about its
 * fields. HeadLength finds where the head ends in a buffer that may still be filling;
 * ParseRequestHead takes a complete head, cuts it into lines and gives nothing as soon as a part
 * is malformed. It works on views into the head and copies what it keeps into the request's
 * strings. The HttpRequest methods search those stored fields anew at each call.
 */
#include "HttpRequest.h"

#include <algorithm>

namespace tovinex::sample_site {

namespace {

// ASCII letters only, whatever the locale; other bytes pass unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return Lower(x) == Lower(y); });
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Calls take(item) for every item of a list separated by sep, trimmed; stops
// early when take returns true.
template <typename Take>
bool AnyItem(std::string_view list, char sep, Take take) {
  // Empty items are passed on too: "a,,b" gives "a", "" and "b", and an empty list gives one empty
  // item.
  while (true) {
    const auto end = list.find(sep);
    if (take(Trimmed(list.substr(0, end)))) return true;
    if (end == std::string_view::npos) return false;
    list.remove_prefix(end + 1);
  }
}

bool IsTokenChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool IsToken(std::string_view text) { return !text.empty() && std::ranges::all_of(text, IsTokenChar); }

bool IsControl(char c) {
  // Where char is signed, bytes from 0x80 up would be negative and count as below 0x20 without
  // this cast.
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

bool IsFieldValue(std::string_view text) {
  return std::ranges::none_of(text, [](char c) { return IsControl(c) && c != '\t'; });
}

std::optional<int> MinorVersion(std::string_view version) {
  // The length check comes first, so that version[7] exists. "HTTP/1.1" gives 1; "HTTP/1.10" and
  // "HTTP/2.0" give nothing.
  if (version.size() != 8 || !version.starts_with("HTTP/1.") || version[7] < '0' || version[7] > '9')
    return std::nullopt;
  return version[7] - '0';
}

}  // namespace

// The view points into headers, so it holds only while the request lives and its fields stay
// unchanged.
std::optional<std::string_view> HttpRequest::Header(std::string_view name) const {
  for (const auto& [fieldName, value] : headers)
    if (EqualsIgnoringCase(fieldName, name)) return value;
  return std::nullopt;
}

bool HttpRequest::KeepsAlive() const {
  const auto connection = Header("Connection").value_or("");
  const auto has = [connection](std::string_view option) {
    return AnyItem(connection, ',',
                   [option](std::string_view item) { return EqualsIgnoringCase(item, option); });
  };
  // Asked first, so "keep-alive, close" closes the connection.
  if (has("close")) return false;
  return minorVersion >= 1 || has("keep-alive");
}

bool HttpRequest::HasCookie(std::string_view name) const {
  for (const auto& [fieldName, value] : headers) {
    if (!EqualsIgnoringCase(fieldName, "Cookie")) continue;
    const bool found = AnyItem(value, ';', [name](std::string_view pair) {
      // For the name "sid", "sid=1" matches, but "sid2=1" and a bare "sid" do not. Letter case
      // counts here, unlike in field names.
      return pair.starts_with(name) && pair.size() > name.size() && pair[name.size()] == '=';
    });
    if (found) return true;
  }
  return false;
}

// In "GET / HTTP/1.1\r\n\r\n" the first LF is at 15 and CR LF follows, so the length is 15 + 3 =
// 18. If only the CR has come so far, the result is still 0.
std::size_t HeadLength(std::string_view buffer) {
  for (std::size_t lf = buffer.find('\n'); lf != std::string_view::npos; lf = buffer.find('\n', lf + 1)) {
    const auto rest = buffer.substr(lf + 1);
    if (rest.starts_with('\n')) return lf + 2;
    if (rest.starts_with("\r\n")) return lf + 3;
  }
  return 0;
}

std::optional<HttpRequest> ParseRequestHead(std::string_view head) {
  // Lines are cut untrimmed: a folded continuation line must show its leading blank.
  std::vector<std::string_view> lines;
  for (std::string_view rest = head; !rest.empty();) {
    const auto lf = rest.find('\n');
    auto line = rest.substr(0, lf);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (lf == std::string_view::npos) break;
    rest.remove_prefix(lf + 1);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  if (lines.empty()) return std::nullopt;

  HttpRequest request;
  const std::string_view requestLine = lines.front();
  const auto firstSpace = requestLine.find(' ');
  const auto lastSpace = requestLine.rfind(' ');
  // Fewer than two spaces cannot separate method, target and version.
  if (firstSpace == std::string_view::npos || firstSpace == lastSpace) return std::nullopt;
  const auto method = requestLine.substr(0, firstSpace);
  const auto target = requestLine.substr(firstSpace + 1, lastSpace - firstSpace - 1);
  const auto minorVersion = MinorVersion(requestLine.substr(lastSpace + 1));
  // The target lies between the first and the last space, so "GET /a b HTTP/1.1" yields "/a b" and
  // fails on its inner space. Bytes from 0x80 up fail too, whether char is signed or not.
  if (!IsToken(method) || target.empty() || !minorVersion ||
      !std::ranges::all_of(target, [](char c) { return c > ' ' && c < 0x7F; }))
    return std::nullopt;
  request.method = method;
  request.target = target;
  request.minorVersion = *minorVersion;

  for (std::size_t i = 1; i < lines.size(); ++i) {
    const auto colon = lines[i].find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const auto name = lines[i].substr(0, colon);  // a blank before the colon, or a folded line, fails here
    const auto value = Trimmed(lines[i].substr(colon + 1));
    // A value may be empty, a name may not.
    if (!IsToken(name) || !IsFieldValue(value)) return std::nullopt;
    request.headers.emplace_back(name, value);
  }
  return request;
}

}  // namespace tovinex::sample_site
