#pragma once
// Copying the last quote to the clipboard, as text a chat program takes: CR LF
// line ends, and Cyrillic letters whatever the system's own code page.

#include <memory>
#include <string>

#include "TrayPort.h"

namespace tovinex {

// A line feed after every carriage return: decoded quotes break lines with
// lone carriage returns. A CR LF gets a second line feed; lone line feeds stay.
std::string WithCrLf(std::string text);

// The desktop clipboard, taking Windows-1251 text. On Windows the bytes go as
// CF_TEXT tagged with the Russian locale (CF_LOCALE 1049), from which Windows
// itself gives Unicode readers the right letters; a clipboard without such a
// tag gets the text as Unicode.
class TRusClipboard {
 public:
  TRusClipboard();
  ~TRusClipboard();

  // Replaces the clipboard's contents with the text. Throws
  // std::runtime_error("Cannot open clipboard"), leaving the clipboard as it
  // was, where there is no clipboard or it does not take the text.
  void SetAsText(const std::string& text);

 private:
  // What the platform's clipboard keeps from one copy to the next.
  struct Platform;
  std::unique_ptr<Platform> platform_;
};

// The copy command of the balloon click and the tray menu: LastQuote up to
// its first NUL byte, with CR LF line ends, goes to the clipboard, and the
// face turns idle. When the clipboard fails, the error goes on and the face
// stays.
void CopyLastQuote(TRusClipboard& RusClip, const std::string& LastQuote, TrayPort& tray);

}  // namespace tovinex
