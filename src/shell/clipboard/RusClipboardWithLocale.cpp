// The Windows clipboard takes the Windows-1251 bytes as they are, as CF_TEXT,
// and the Russian locale as CF_LOCALE, which tells Windows how to read them
// for programs that paste Unicode.
#include "RusClipboard.h"

#include <windows.h>

#include <cstring>
#include <stdexcept>

namespace tovinex {
namespace {

constexpr LCID kRussian = 1049;

// The clipboard's owner: a message-only window of the process, made once.
HWND OwnerWindow() {
  static const HWND window = CreateWindowExW(0, L"STATIC", L"Tovinex clipboard", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                             nullptr, nullptr, nullptr);
  return window;
}

// Open from construction to destruction, so that no failure leaves it held.
class OpenClipboardScope {
 public:
  OpenClipboardScope() {
    if (!OpenClipboard(OwnerWindow())) throw std::runtime_error("Cannot open clipboard");
  }
  ~OpenClipboardScope() { CloseClipboard(); }
  OpenClipboardScope(const OpenClipboardScope&) = delete;
  OpenClipboardScope& operator=(const OpenClipboardScope&) = delete;
};

// Hands a movable block with the bytes to the clipboard, which owns it from
// then on; a refused block is freed here.
void Put(UINT format, const void* bytes, std::size_t size) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size);
  void* target = block ? GlobalLock(block) : nullptr;
  if (!target) {
    if (block) GlobalFree(block);
    throw std::runtime_error("Cannot open clipboard");
  }
  std::memcpy(target, bytes, size);
  GlobalUnlock(block);
  if (!SetClipboardData(format, block)) {
    GlobalFree(block);
    throw std::runtime_error("Cannot open clipboard");
  }
}

// The locale tag only helps: a tag the clipboard does not take leaves the
// text copied all the same.
void PutLocale(LCID locale) {
  try {
    Put(CF_LOCALE, &locale, sizeof locale);
  } catch (const std::runtime_error&) {
  }
}

}  // namespace

struct TRusClipboard::Platform {};

TRusClipboard::TRusClipboard() = default;
TRusClipboard::~TRusClipboard() = default;

void TRusClipboard::SetAsText(const std::string& text) {
  const OpenClipboardScope open;
  if (!EmptyClipboard()) throw std::runtime_error("Cannot open clipboard");
  PutLocale(kRussian);
  Put(CF_TEXT, text.c_str(), text.size() + 1);
}

}  // namespace tovinex
