#pragma once

#include <llhttp.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tovinex {

// Reads the response to one GET of the site from bytes that arrive in pieces
// of any size; llhttp does the parsing. It accepts only what a check accepts:
// a final status 200-299 without a non-empty Location, after any interim 100
// responses. Everything else is a rejection: another status, an unreadable or
// truncated response, a line over kLineLimit, headers over kHeaderBytesLimit,
// a body over the body limit, a CR that does not end a line.
// Lines of the head and of the chunked framing end with CR LF or LF alone; a
// header line that starts with a space or a tab continues the one before.
// The body is kept exactly as framed (Content-Length, chunked, or up to the
// close), without decoding of any kind.
// llhttp 8 (Debian 12) and llhttp 9 (Debian 13) read some responses
// differently; neither is left to decide those, so that the reader answers
// the same with either.
class HttpResponseParser {
 public:
  // Longest status line, header line or chunk-size line, CR LF not counted.
  static constexpr std::size_t kLineLimit = 16384;
  // Most bytes of header names and values in one response, its trailers
  // included, as browsers allow: a head without end fails as soon as it
  // passes this, and a header folded over endless lines cannot grow without
  // bound.
  static constexpr std::size_t kHeaderBytesLimit = std::size_t{256} * 1024;

  enum class Outcome { Incomplete, Accepted, Rejected };
  // Receives the value of every Set-Cookie header of every response read,
  // rejected ones included, once the head (or the trailer) holding it has
  // been read whole: a head cut short or unreadable gives none, however the
  // bytes were split.
  using CookieSink = std::function<void(std::string_view setCookie)>;

  HttpResponseParser(std::size_t bodyLimit, CookieSink cookieSink);
  HttpResponseParser(const HttpResponseParser&) = delete;
  HttpResponseParser& operator=(const HttpResponseParser&) = delete;

  // The next bytes from the server. Bytes after an ended response are left
  // unread (and make the connection unfit for reuse).
  Outcome Feed(std::string_view bytes);
  // The server closed the connection: ends a close-delimited body, rejects a
  // response cut short.
  Outcome EndOfStream();

  Outcome outcome() const { return outcome_; }
  // The body of an accepted response.
  std::string TakeBody() { return std::move(body_); }
  // After an accepted response: the server allows another request on this
  // connection and sent nothing after the response.
  bool ConnectionReusable() const;

 private:
  // What the next bytes are: lines (of the head, status and headers, or of
  // the trailer; chunk sizes; the line end after chunk data) or body bytes
  // of a known or open-ended size.
  enum class Phase { Head, ChunkSize, ChunkEnd, SizedBody, ChunkData, BodyUntilClose };
  // Where a chunk-size line is in its extensions.
  enum class Extension { Name, ValueStart, TokenValue, QuotedValue };

  static int OnMessageBegin(llhttp_t* parser);
  static int OnHeaderField(llhttp_t* parser, const char* at, std::size_t length);
  static int OnHeaderFieldComplete(llhttp_t* parser);
  static int OnHeaderValue(llhttp_t* parser, const char* at, std::size_t length);
  static int OnHeaderValueComplete(llhttp_t* parser);
  static int OnHeadersComplete(llhttp_t* parser);
  static int OnChunkHeader(llhttp_t* parser);
  static int OnChunkComplete(llhttp_t* parser);
  static int OnBody(llhttp_t* parser, const char* at, std::size_t length);
  static int OnMessageComplete(llhttp_t* parser);

  bool Execute(std::string_view piece);
  std::size_t NextPieceLength(std::string_view bytes);
  bool ReadingLines() const;
  bool ReadLinePiece(std::string_view piece);
  bool ReadLineText(std::string_view text);
  bool EndLine();
  bool ContinuesHeldLine(char first);
  bool StatusCodeOfThreeDigits(bool lineEnded) const;
  bool ChunkExtensionsReadAlike(std::string_view text);
  bool HasBareCr(std::string_view piece) const;
  bool LineWithinLimit(std::string_view piece);
  bool HeaderBytesWithinLimit(std::size_t added);
  void TakeHeader();
  void HandOverCookies();
  Outcome Reject();

  std::size_t bodyLimit_;
  CookieSink cookieSink_;
  llhttp_settings_t settings_;
  llhttp_t parser_;

  Outcome outcome_ = Outcome::Incomplete;
  Phase phase_ = Phase::Head;
  std::size_t lineLength_ = 0;  // bytes of the current line so far, CR included
  bool lineEndsWithCr_ = false;
  bool lineHasText_ = false;
  bool statusLine_ = true;       // the current line is a status line
  std::string statusLineStart_;  // its first bytes, up to the one after the code
  bool valueOpen_ = false;       // llhttp is inside a header's value
  bool lineEndHeld_ = false;     // of a header line, until the next line tells whether it folds
  Extension extension_ = Extension::Name;

  // The response being read.
  std::string headerField_, headerValue_;
  std::vector<std::string> cookies_;  // Set-Cookie values of the head being read
  std::size_t headerBytes_ = 0;
  bool hasLocation_ = false;
  bool closeRequested_ = false;  // by any response of the exchange, interim ones too
  bool interim_ = false;
  bool interimEnded_ = false;
  bool keepAlive_ = false;
  bool unreadBytes_ = false;
  bool endedByClose_ = false;
  std::string body_;
};

}  // namespace tovinex
