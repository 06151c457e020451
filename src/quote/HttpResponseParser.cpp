#include "HttpResponseParser.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace tovinex {

namespace {

// llhttp stops on any non-zero return of a callback.
constexpr int kContinue = 0;
constexpr int kStop = -1;
// From on_headers_complete: the response has no body, whatever it announces.
constexpr int kNoBody = 1;

// Where a status line has its code, and what follows the code.
constexpr std::size_t kStatusCode = std::string_view("HTTP/1.1 ").size();
constexpr std::size_t kAfterStatusCode = kStatusCode + 3;

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

std::string_view TrimWhitespace(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// "close" as the value, or as one of the comma-separated options.
bool AsksToClose(std::string_view value) {
  while (!value.empty()) {
    const auto comma = value.find(',');
    if (EqualsIgnoringCase(TrimWhitespace(value.substr(0, comma)), "close")) return true;
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  return false;
}

// Headers that frame the body, which a folded line must not change.
bool FramesTheBody(std::string_view field) {
  return EqualsIgnoringCase(field, "content-length") || EqualsIgnoringCase(field, "transfer-encoding");
}

HttpResponseParser& Self(llhttp_t* parser) { return *static_cast<HttpResponseParser*>(parser->data); }

}  // namespace

HttpResponseParser::HttpResponseParser(std::size_t bodyLimit, CookieSink cookieSink)
    : bodyLimit_(bodyLimit), cookieSink_(std::move(cookieSink)) {
  llhttp_settings_init(&settings_);
  settings_.on_message_begin = OnMessageBegin;
  settings_.on_header_field = OnHeaderField;
  settings_.on_header_field_complete = OnHeaderFieldComplete;
  settings_.on_header_value = OnHeaderValue;
  settings_.on_header_value_complete = OnHeaderValueComplete;
  settings_.on_headers_complete = OnHeadersComplete;
  settings_.on_chunk_header = OnChunkHeader;
  settings_.on_chunk_complete = OnChunkComplete;
  settings_.on_body = OnBody;
  settings_.on_message_complete = OnMessageComplete;
  // None of llhttp's lenient modes: the reader itself takes the little
  // leniency it has (LF line ends, folded lines), and the same for both
  // versions.
  llhttp_init(&parser_, HTTP_RESPONSE, &settings_);
  parser_.data = this;
}

// The input goes to llhttp in pieces that end where a line or a stretch of
// body ends, so that each line is measured before llhttp reads it and no
// byte after the response reaches llhttp. The callbacks tell where the lines
// are (the phase); their spans cannot measure them, as llhttp reports some
// bytes of a line in no span (the blanks after a header's colon, the digits
// of a chunk size).
HttpResponseParser::Outcome HttpResponseParser::Feed(std::string_view bytes) {
  if (outcome_ == Outcome::Accepted && !bytes.empty()) unreadBytes_ = true;
  while (!bytes.empty() && outcome_ == Outcome::Incomplete) {
    const std::string_view piece = bytes.substr(0, NextPieceLength(bytes));
    if (!(ReadingLines() ? ReadLinePiece(piece) : Execute(piece))) return Reject();
    bytes.remove_prefix(piece.size());
    if (outcome_ == Outcome::Accepted) unreadBytes_ = !bytes.empty();
  }
  return outcome_;
}

HttpResponseParser::Outcome HttpResponseParser::EndOfStream() {
  if (outcome_ != Outcome::Incomplete) return outcome_;
  endedByClose_ = true;
  if (llhttp_finish(&parser_) != HPE_OK || outcome_ != Outcome::Accepted) return Reject();
  return outcome_;
}

bool HttpResponseParser::ConnectionReusable() const {
  return outcome_ == Outcome::Accepted && keepAlive_ && !closeRequested_ && !unreadBytes_ && !endedByClose_;
}

bool HttpResponseParser::Execute(std::string_view piece) {
  if (llhttp_execute(&parser_, piece.data(), piece.size()) != HPE_OK) return false;
  // After an interim response llhttp would discard the final one, as bytes
  // after the end of the connection, when the interim one is HTTP/1.0 or asks
  // to close; the final response is read as a message of its own.
  if (interimEnded_) {
    interimEnded_ = false;
    llhttp_reset(&parser_);
    statusLine_ = true;
  }
  return true;
}

std::size_t HttpResponseParser::NextPieceLength(std::string_view bytes) {
  if (phase_ == Phase::ChunkData && parser_.content_length == 0) phase_ = Phase::ChunkEnd;
  if (phase_ == Phase::SizedBody && parser_.content_length == 0) phase_ = Phase::Head;
  switch (phase_) {
    case Phase::Head:
    case Phase::ChunkSize:
    case Phase::ChunkEnd: {
      const auto lineFeed = bytes.find('\n');
      return lineFeed == std::string_view::npos ? bytes.size() : lineFeed + 1;
    }
    case Phase::SizedBody:
    case Phase::ChunkData:
      return static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), parser_.content_length));
    case Phase::BodyUntilClose:
      break;
  }
  return bytes.size();
}

bool HttpResponseParser::ReadingLines() const {
  return phase_ == Phase::Head || phase_ == Phase::ChunkSize || phase_ == Phase::ChunkEnd;
}

// A line goes to llhttp as its text, then CR LF however it ended: llhttp 9
// takes LF alone only in a lenient mode (llhttp 8 only at some line ends),
// and its lenient header mode also lets through what it otherwise refuses
// inside values. The line end of a header waits for the first byte of the
// next line, which may fold it.
bool HttpResponseParser::ReadLinePiece(std::string_view piece) {
  const bool lineStart = lineLength_ == 0;
  if (HasBareCr(piece) || !LineWithinLimit(piece)) return false;
  if (lineStart && lineEndHeld_ && !ContinuesHeldLine(piece.front())) return false;
  std::string_view text = piece;
  const bool complete = text.back() == '\n';
  if (complete) text.remove_suffix(1);
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  if (!text.empty() && !ReadLineText(text)) return false;
  return !complete || EndLine();
}

bool HttpResponseParser::ReadLineText(std::string_view text) {
  lineHasText_ = true;
  // The line end after chunk data has nothing before it on its line: llhttp 8
  // skips the two bytes after chunk data, whatever they are.
  if (phase_ == Phase::ChunkEnd) return false;
  if (phase_ == Phase::ChunkSize && !ChunkExtensionsReadAlike(text)) return false;
  if (statusLine_ && statusLineStart_.size() <= kAfterStatusCode) {
    statusLineStart_.append(text.substr(0, kAfterStatusCode + 1 - statusLineStart_.size()));
    if (!StatusCodeOfThreeDigits(false)) return false;
  }
  return Execute(text);
}

// The status line is the first with text: llhttp skips empty lines before it.
bool HttpResponseParser::EndLine() {
  const bool hadText = std::exchange(lineHasText_, false);
  extension_ = Extension::Name;
  if (hadText && statusLine_) {
    if (!StatusCodeOfThreeDigits(true)) return false;
    statusLine_ = false;
    statusLineStart_.clear();
  }
  if (phase_ == Phase::Head && hadText && valueOpen_) {
    lineEndHeld_ = true;
    return true;
  }
  return Execute("\r\n");
}

// Folded lines are read as one, without the line end before the blanks that
// fold them, as llhttp 8 reads them and llhttp 9 refuses to. A length or a
// transfer coding, folded, would say something else to each reader of it; it
// is refused.
bool HttpResponseParser::ContinuesHeldLine(char first) {
  lineEndHeld_ = false;
  if (first == ' ' || first == '\t') return !FramesTheBody(headerField_);
  return Execute("\r\n");
}

// llhttp 8 reads any number of digits as the code, "0200" as 200 and "20"
// as 20, and a second space before them as the code 0; llhttp 9 refuses all
// these as soon as it comes to them, before the headers and their cookies.
// Both read the version as "HTTP/", a digit, "." and a digit.
bool HttpResponseParser::StatusCodeOfThreeDigits(bool lineEnded) const {
  const std::string_view start = statusLineStart_;
  for (std::size_t i = kStatusCode; i < start.size(); ++i) {
    if ((start[i] >= '0' && start[i] <= '9') != (i < kAfterStatusCode)) return false;
  }
  return !lineEnded || start.size() >= kAfterStatusCode;
}

// What llhttp 8 and 9 read alike of a chunk's extensions. After a token
// value llhttp 8 reads a ";" as the end of the line: it refuses another
// extension there, which llhttp 9 takes, and takes a ";" just before the line
// end, which llhttp 9 refuses. It refuses a quoted-pair, which llhttp 9
// takes. So a token value ends the line here, and a backslash is refused.
bool HttpResponseParser::ChunkExtensionsReadAlike(std::string_view text) {
  for (const char c : text) {
    if (c == '\\') return false;
    switch (extension_) {
      case Extension::Name:
        if (c == '=') extension_ = Extension::ValueStart;
        break;
      case Extension::ValueStart:
        if (c == '"') {
          extension_ = Extension::QuotedValue;
          break;
        }
        [[fallthrough]];
      case Extension::TokenValue:
        if (c == ';') return false;
        extension_ = Extension::TokenValue;
        break;
      case Extension::QuotedValue:
        if (c == '"') extension_ = Extension::Name;
        break;
    }
  }
  return true;
}

// A CR anywhere but before the LF of a line end. llhttp would take it and the
// byte after it, whatever that is, for a line end, and read on past the line.
bool HttpResponseParser::HasBareCr(std::string_view piece) const {
  if (lineEndsWithCr_ && piece.front() != '\n') return true;
  const auto cr = piece.find('\r');
  return cr != std::string_view::npos && cr + 1 < piece.size() && piece[cr + 1] != '\n';
}

// A piece holds at most one line end, and only as its last byte.
bool HttpResponseParser::LineWithinLimit(std::string_view piece) {
  const bool complete = piece.back() == '\n';
  const std::size_t added = piece.size() - (complete ? 1 : 0);
  if (added > 0) lineEndsWithCr_ = piece[added - 1] == '\r';
  lineLength_ += added;
  const std::size_t text = lineLength_ - (lineEndsWithCr_ ? 1 : 0);
  if (complete) {
    lineLength_ = 0;
    lineEndsWithCr_ = false;
  }
  return text <= kLineLimit;
}

bool HttpResponseParser::HeaderBytesWithinLimit(std::size_t added) {
  headerBytes_ += added;
  return headerBytes_ <= kHeaderBytesLimit;
}

void HttpResponseParser::TakeHeader() {
  if (EqualsIgnoringCase(headerField_, "set-cookie")) {
    cookies_.push_back(headerValue_);
  } else if (EqualsIgnoringCase(headerField_, "location")) {
    if (!TrimWhitespace(headerValue_).empty()) hasLocation_ = true;
  } else if (EqualsIgnoringCase(headerField_, "connection") ||
             EqualsIgnoringCase(headerField_, "proxy-connection")) {
    if (AsksToClose(headerValue_)) closeRequested_ = true;
  }
  headerField_.clear();
  headerValue_.clear();
}

void HttpResponseParser::HandOverCookies() {
  if (cookieSink_) {
    for (const std::string& cookie : cookies_) cookieSink_(cookie);
  }
  cookies_.clear();
}

HttpResponseParser::Outcome HttpResponseParser::Reject() {
  outcome_ = Outcome::Rejected;
  body_.clear();
  body_.shrink_to_fit();
  return outcome_;
}

int HttpResponseParser::OnMessageBegin(llhttp_t* parser) {
  HttpResponseParser& self = Self(parser);
  self.phase_ = Phase::Head;
  self.headerBytes_ = 0;
  self.hasLocation_ = false;
  self.interim_ = false;
  return kContinue;
}

// llhttp 8 takes spaces in a name, which llhttp 9 refuses as soon as it
// comes to one.
int HttpResponseParser::OnHeaderField(llhttp_t* parser, const char* at, std::size_t length) {
  HttpResponseParser& self = Self(parser);
  if (!self.HeaderBytesWithinLimit(length) ||
      std::string_view(at, length).find(' ') != std::string_view::npos) {
    return kStop;
  }
  self.headerField_.append(at, length);
  return kContinue;
}

// llhttp 8 takes an empty name, which llhttp 9 refuses. A length beside a
// transfer coding frames the body twice: llhttp 9 refuses the second as soon
// as its name is read, in the trailer too; llhttp 8 at the end of the head
// only, and not when the coding is empty.
int HttpResponseParser::OnHeaderFieldComplete(llhttp_t* parser) {
  HttpResponseParser& self = Self(parser);
  const std::string_view field = self.headerField_;
  if (field.empty()) return kStop;
  if (((parser->flags & F_TRANSFER_ENCODING) && EqualsIgnoringCase(field, "content-length")) ||
      ((parser->flags & F_CONTENT_LENGTH) && EqualsIgnoringCase(field, "transfer-encoding"))) {
    return kStop;
  }
  self.valueOpen_ = true;
  return kContinue;
}

int HttpResponseParser::OnHeaderValue(llhttp_t* parser, const char* at, std::size_t length) {
  HttpResponseParser& self = Self(parser);
  if (!self.HeaderBytesWithinLimit(length)) return kStop;
  self.headerValue_.append(at, length);
  return kContinue;
}

int HttpResponseParser::OnHeaderValueComplete(llhttp_t* parser) {
  HttpResponseParser& self = Self(parser);
  self.valueOpen_ = false;
  self.TakeHeader();
  return kContinue;
}

int HttpResponseParser::OnHeadersComplete(llhttp_t* parser) {
  HttpResponseParser& self = Self(parser);
  self.HandOverCookies();
  const int status = parser->status_code;
  if (self.hasLocation_) return kStop;
  if (status == 100) {
    self.interim_ = true;
    return kNoBody;
  }
  if (status < 200 || status > 299) return kStop;
  if (status == 204) return kNoBody;
  if (parser->flags & F_CHUNKED) {
    self.phase_ = Phase::ChunkSize;
  } else if (llhttp_message_needs_eof(parser)) {
    self.phase_ = Phase::BodyUntilClose;
  } else if (parser->content_length > self.bodyLimit_) {
    return kStop;
  } else {
    self.phase_ = Phase::SizedBody;
    self.body_.reserve(static_cast<std::size_t>(parser->content_length));
  }
  return kContinue;
}

// The last chunk, of size 0, is followed by the trailer.
int HttpResponseParser::OnChunkHeader(llhttp_t* parser) {
  Self(parser).phase_ = parser->content_length == 0 ? Phase::Head : Phase::ChunkData;
  return kContinue;
}

int HttpResponseParser::OnChunkComplete(llhttp_t* parser) {
  Self(parser).phase_ = Phase::ChunkSize;
  return kContinue;
}

int HttpResponseParser::OnBody(llhttp_t* parser, const char* at, std::size_t length) {
  HttpResponseParser& self = Self(parser);
  if (length > self.bodyLimit_ - self.body_.size()) return kStop;
  self.body_.append(at, length);
  return kContinue;
}

int HttpResponseParser::OnMessageComplete(llhttp_t* parser) {
  HttpResponseParser& self = Self(parser);
  self.HandOverCookies();  // of the trailer
  if (self.interim_) {
    self.interimEnded_ = true;  // the final response follows
    return kContinue;
  }
  // llhttp forgets the connection flags once this returns.
  self.keepAlive_ = llhttp_should_keep_alive(parser) != 0;
  self.outcome_ = Outcome::Accepted;
  return kContinue;
}

}  // namespace tovinex
