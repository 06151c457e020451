#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tovinex::sample_site {

// A response of the sample site; always framed by Content-Length.
struct HttpResponse {
  int status = 200;
  std::string body;
  std::string contentType = "text/html; charset=windows-1251";
  std::vector<std::pair<std::string, std::string>> headers;  // beyond the framing ones

  // A small page for a status without content of its own.
  static HttpResponse Error(int status);

  // The bytes to send; close announces the end of the connection, withoutBody answers a HEAD.
  std::string Serialize(bool close, bool withoutBody) const;
};

}  // namespace tovinex::sample_site
