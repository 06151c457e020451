/*
 * Makes error pages and turns a response into the bytes to send. Error only fills in an
 * HttpResponse; the status line, the headers and the length are written by Serialize.
 */
#include "HttpResponse.h"

#include <string_view>

namespace tovinex::sample_site {

namespace {

std::string_view Reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 413:
      return "Content Too Large";
    case 431:
      return "Request Header Fields Too Large";
    case 501:
      return "Not Implemented";
    // Any status without a case above goes out as "Unknown", in the status line and on the error
    // page alike.
    default:
      return "Unknown";
  }
}

}  // namespace

HttpResponse HttpResponse::Error(int status) {
  const std::string title = std::to_string(status) + " " + std::string(Reason(status));
  HttpResponse response;
  response.status = status;
  response.body =
      "<html><head><title>" + title + "</title></head><body><h1>" + title + "</h1></body></html>\n";
  return response;
}

// Content-Length gives the full size of the body even when withoutBody leaves it out, as the
// answer to a HEAD request may.
std::string HttpResponse::Serialize(bool close, bool withoutBody) const {
  std::string out = "HTTP/1.1 " + std::to_string(status) + " " + std::string(Reason(status)) +
                    "\r\nServer: kvotarium-sample-site\r\nContent-Type: " + contentType +
                    "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
  for (const auto& [name, value] : headers) out += name + ": " + value + "\r\n";
  // Said either way, so that HTTP/1.0 clients asking for keep-alive know they have it.
  out += close ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
  out += "\r\n";
  if (!withoutBody) out += body;
  return out;
}

}  // namespace tovinex::sample_site
