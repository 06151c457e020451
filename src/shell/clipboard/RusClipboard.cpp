#include "RusClipboard.h"

#include "ByteString.h"

namespace tovinex {

std::string WithCrLf(std::string text) {
  for (int position = 1; position <= length(text); ++position) {
    if (text[static_cast<std::size_t>(position - 1)] == '\r') {
      insert(text, position + 1, "\n");
      ++position;
    }
  }
  return text;
}

void CopyLastQuote(TRusClipboard& RusClip, const std::string& LastQuote, TrayPort& tray) {
  // Windows clipboard text ends at its first NUL; every platform copies the
  // same text.
  RusClip.SetAsText(WithCrLf(LastQuote.substr(0, LastQuote.find('\0'))));
  tray.SetIconIndex(IdleImage);
}

}  // namespace tovinex
