// What the Windows end-to-end test asks on the Windows side of Wine.
//   windows_side clipboard       prints "CF_TEXT <hex bytes up to and with
//                                the zero>" and "CF_LOCALE <identifier>"
//   windows_side balloon-click   tells the tray icon of the running Qt program
//                                that its balloon was clicked, as the shell
//                                does (Wine's balloons do not)
//   windows_side context-menu X Y  tells it that the user asked for its menu
//                                at X, Y, as the shell does on a right click
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Qt's tray icon window, by its title (its class name carries Qt's version),
// and the callback message it gave the shell.
constexpr wchar_t kTrayWindowTitle[] = L"QTrayIconMessageWindow";
constexpr UINT kTrayCallback = WM_APP + 101;
constexpr UINT kBalloonUserClick = WM_USER + 5;  // NIN_BALLOONUSERCLICK

int PrintClipboard() {
  // Another program may hold it for a moment.
  for (int attempt = 0; !OpenClipboard(nullptr); ++attempt) {
    if (attempt == 50) return 2;
    Sleep(100);
  }
  std::string text = "CF_TEXT";
  if (HANDLE block = GetClipboardData(CF_TEXT)) {
    const auto* bytes = static_cast<const unsigned char*>(GlobalLock(block));
    const SIZE_T size = GlobalSize(block);
    for (SIZE_T i = 0; i < size; ++i) {
      char hex[4];
      std::snprintf(hex, sizeof hex, " %02x", bytes[i]);
      text += hex;
      if (bytes[i] == 0) break;
    }
    GlobalUnlock(block);
  }
  LCID locale = 0;
  if (HANDLE block = GetClipboardData(CF_LOCALE)) {
    std::memcpy(&locale, GlobalLock(block), sizeof locale);
    GlobalUnlock(block);
  }
  CloseClipboard();
  std::printf("%s\nCF_LOCALE %lu\n", text.c_str(), static_cast<unsigned long>(locale));
  return 0;
}

// The shell's callback in the form of NOTIFYICON_VERSION_4: the event in the
// low word, the icon's id (Qt's is 0) in the high one, the point in wParam.
int SendTrayEvent(UINT event, WPARAM point) {
  // A message-only window, where Qt makes it one.
  HWND tray = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, kTrayWindowTitle);
  if (!tray) tray = FindWindowW(nullptr, kTrayWindowTitle);
  if (!tray) return 2;
  return PostMessageW(tray, kTrayCallback, point, MAKELPARAM(event, 0)) ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc >= 2 ? argv[1] : "";
  if (command == "clipboard") return PrintClipboard();
  if (command == "balloon-click") return SendTrayEvent(kBalloonUserClick, 0);
  if (command == "context-menu" && argc == 4)
    return SendTrayEvent(WM_CONTEXTMENU, MAKEWPARAM(std::atoi(argv[2]), std::atoi(argv[3])));
  std::fprintf(stderr, "usage: windows_side clipboard | balloon-click | context-menu X Y\n");
  return 1;
}
