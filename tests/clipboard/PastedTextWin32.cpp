#include "PastedText.h"

#include <windows.h>

namespace tovinex::test {

// Qt would turn CR LF into LF on the way; Windows' own Unicode text keeps it.
QString PastedText() {
  if (!OpenClipboard(nullptr)) return QStringLiteral("<clipboard held>");
  QString text;
  if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
    text = QString::fromWCharArray(static_cast<const wchar_t*>(GlobalLock(block)));
    GlobalUnlock(block);
  }
  CloseClipboard();
  return text;
}

void ClearClipboard() {
  if (!OpenClipboard(nullptr)) return;
  EmptyClipboard();
  CloseClipboard();
}

}  // namespace tovinex::test
