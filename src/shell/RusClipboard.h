#pragma once
// Copying the last quote to the clipboard, as text a chat program takes: CR LF
// line ends, Unicode.

#include <memory>
#include <string>

#include "TrayPort.h"

namespace tovinex {

// A line feed after every carriage return: decoded quotes break lines with
// lone carriage returns. A CR LF gets a second line feed; lone line feeds stay.
std::string WithCrLf(std::string text);

// The desktop clipboard, taking Windows-1251 text. The platform has no
// code-page tag for clipboard text, so the text goes over as Unicode.
class TRusClipboard {
 public:
  TRusClipboard();
  ~TRusClipboard();

  // Replaces the clipboard's contents with the text. Throws
  // std::runtime_error("Cannot open clipboard"), leaving the clipboard as it
  // was, where there is no clipboard or it does not take the text.
  void SetAsText(const std::string& text);

 private:
  // A Wayland session's clipboard, reached once on the first copy.
  std::unique_ptr<class DataControlClipboard> wayland_;
  bool waylandTried_ = false;
};

// The copy command of the balloon click and the tray menu: LastQuote up to
// its first NUL byte, with CR LF line ends, goes to the clipboard, and the
// face turns idle. When the clipboard fails, the error goes on and the face
// stays.
void CopyLastQuote(TRusClipboard& RusClip, const std::string& LastQuote, TrayPort& tray);

}  // namespace tovinex
