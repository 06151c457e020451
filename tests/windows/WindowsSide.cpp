// What the Windows end-to-end test asks on the Windows side of Wine.
//   windows_side clipboard       prints "CF_TEXT <hex bytes up to and with
//                                the zero>" and "CF_LOCALE <identifier>"
//   windows_side balloon-click   tells the tray icon of the running Qt program
//                                that its balloon was clicked, as the shell
//                                does (Wine's balloons do not)
//   windows_side version FILE    prints the version resource as Explorer's
//                                properties read it: "Translation <language>
//                                <code page>", then "<name> <value>" of the
//                                strings of that translation, in UTF-8
//   windows_side texts TITLE     prints, one a line in UTF-8, the texts of the
//                                visible controls of each visible window
//                                titled TITLE, each window after a line
//                                "window TITLE": the page an installer shows;
//                                a tree as "states" and the state image of
//                                each of its top items: the components' boxes
//   windows_side windows         prints the visible top-level windows, the
//                                top of the z-order first, one a line:
//                                "<program file>\t<taskbar|->\t<topmost|->\t
//                                <active|->\t<minimized|->\t<title>",
//                                taskbar where the shell gives it a button,
//                                active for the foreground window
//   windows_side taskbar FILE minimize|close|activate  does to the taskbar
//                                window of the program FILE what a click on
//                                its active button, the button's Close and a
//                                click on its inactive button do
//   windows_side window TITLE    shows a window of another program, active,
//                                until it is closed
//   windows_side start-minimized EXE  starts EXE as a shortcut set to run
//                                minimised does, and returns its exit code
//   windows_side automation TITLE  prints, one a line, "<control type>
//                                <name>" (in UTF-8) of every element UI
//                                Automation finds in the window titled
//                                TITLE, as a screen reader asks for them
#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>
#include <shellapi.h>
#include <uiautomation.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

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

std::string Utf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string bytes(size > 0 ? size - 1 : 0, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), size, nullptr, nullptr);
  return bytes;
}

int PrintVersion(const wchar_t* file) {
  std::vector<char> info(GetFileVersionInfoSizeW(file, nullptr));
  if (info.empty() || !GetFileVersionInfoW(file, 0, static_cast<DWORD>(info.size()), info.data())) return 2;
  void* found = nullptr;
  UINT size = 0;
  if (!VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", &found, &size) || size < 2 * sizeof(WORD))
    return 2;
  const auto* translation = static_cast<const WORD*>(found);
  std::printf("Translation %04x %u\n", translation[0], translation[1]);
  for (const wchar_t* name : {L"ProductName", L"ProductVersion", L"FileVersion", L"FileDescription",
                              L"CompanyName", L"LegalCopyright"}) {
    wchar_t path[128];
    std::swprintf(path, sizeof path / sizeof *path, L"\\StringFileInfo\\%04x%04x\\%ls", translation[0],
                  translation[1], name);
    if (VerQueryValueW(info.data(), path, &found, &size) && size > 0)
      std::printf("%s %s\n", Utf8(name).c_str(), Utf8(static_cast<const wchar_t*>(found)).c_str());
  }
  return 0;
}

LRESULT Ask(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, 2000, &answer);
  return static_cast<LRESULT>(answer);
}

// Asked of the window's own thread, which knows what a control shows; not
// longer than a page's line, and not waiting on a window that hangs.
std::string TextOf(HWND window) {
  wchar_t text[256] = L"";
  Ask(window, WM_GETTEXT, sizeof text / sizeof *text, reinterpret_cast<LPARAM>(text));
  return Utf8(text);
}

// A tree of components: "states" and the state image of each item at its
// top level (an installer's check boxes), asked without pointers, which
// would not cross into its process.
void PrintTreeStates(HWND tree) {
  std::string states = "states";
  for (auto item = Ask(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0); item;
       item = Ask(tree, TVM_GETNEXTITEM, TVGN_NEXT, item)) {
    char state[16];
    std::snprintf(state, sizeof state, " %d",
                  static_cast<int>(Ask(tree, TVM_GETITEMSTATE, item, TVIS_STATEIMAGEMASK) >> 12));
    states += state;
  }
  std::printf("%s\n", states.c_str());
}

BOOL CALLBACK PrintControl(HWND control, LPARAM) {
  if (IsWindowVisible(control)) {
    wchar_t kind[64] = L"";
    GetClassNameW(control, kind, sizeof kind / sizeof *kind);
    const std::string text = TextOf(control);
    if (std::wcscmp(kind, WC_TREEVIEWW) == 0)
      PrintTreeStates(control);
    else if (!text.empty())
      std::printf("%s\n", text.c_str());
  }
  return TRUE;
}

BOOL CALLBACK PrintWindowTitled(HWND window, LPARAM title) {
  wchar_t text[256] = L"";
  GetWindowTextW(window, text, sizeof text / sizeof *text);
  if (IsWindowVisible(window) && std::wcscmp(text, reinterpret_cast<const wchar_t*>(title)) == 0) {
    std::printf("window %s\n", Utf8(text).c_str());
    EnumChildWindows(window, PrintControl, 0);
  }
  return TRUE;
}

std::wstring Title(HWND window) {
  wchar_t title[512] = {};
  GetWindowTextW(window, title, 512);
  return title;
}

// The file name of the program the window belongs to.
std::wstring ProgramFile(HWND window) {
  DWORD id = 0;
  GetWindowThreadProcessId(window, &id);
  std::wstring file;
  if (HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id)) {
    wchar_t path[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    if (QueryFullProcessImageNameW(process, 0, path, &size)) file = path;
    CloseHandle(process);
  }
  const auto slash = file.find_last_of(L"\\/");
  return slash == std::wstring::npos ? file : file.substr(slash + 1);
}

// The shell's rule for a taskbar button: an application window, or an
// unowned one that is not a tool window.
bool OnTaskbar(HWND window) {
  const auto exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
  if (exStyle & WS_EX_APPWINDOW) return true;
  return !GetWindow(window, GW_OWNER) && !(exStyle & WS_EX_TOOLWINDOW);
}

std::vector<HWND> VisibleWindows() {
  std::vector<HWND> windows;
  EnumWindows(
      [](HWND window, LPARAM list) {
        if (IsWindowVisible(window)) reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  return windows;
}

int PrintWindows() {
  const HWND foreground = GetForegroundWindow();
  for (HWND window : VisibleWindows()) {
    const bool topmost = GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST;
    std::printf("%s\t%s\t%s\t%s\t%s\t%s\n", Utf8(ProgramFile(window).c_str()).c_str(),
                OnTaskbar(window) ? "taskbar" : "-", topmost ? "topmost" : "-",
                window == foreground ? "active" : "-", IsIconic(window) ? "minimized" : "-",
                Utf8(Title(window).c_str()).c_str());
  }
  return 0;
}

int OnTaskbarButton(const std::wstring& file, const std::wstring& action) {
  for (HWND window : VisibleWindows()) {
    if (!OnTaskbar(window) || _wcsicmp(ProgramFile(window).c_str(), file.c_str()) != 0) continue;
    if (action == L"minimize") {
      SendMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    } else if (action == L"close") {
      PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    } else if (action == L"activate") {
      SetForegroundWindow(window);
    } else {
      return 1;
    }
    return 0;
  }
  return 2;
}

int ShowWindowUntilClosed(const std::wstring& title) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(window, message, wParam, lParam);
  };
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = L"AnotherProgram";
  RegisterClassW(&windowClass);
  HWND window = CreateWindowExW(0, windowClass.lpszClassName, title.c_str(), WS_OVERLAPPEDWINDOW, 100, 100,
                                500, 400, nullptr, nullptr, windowClass.hInstance, nullptr);
  if (!window) return 2;
  ShowWindow(window, SW_SHOWNORMAL);
  SetForegroundWindow(window);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}

int StartMinimized(const std::wstring& program) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWMINNOACTIVE;
  PROCESS_INFORMATION started{};
  std::wstring commandLine = L"\"" + program + L"\"";
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &started))
    return 2;
  WaitForSingleObject(started.hProcess, INFINITE);
  DWORD code = 2;
  GetExitCodeProcess(started.hProcess, &code);
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return static_cast<int>(code);
}

// UI Automation's name of each control type a dialog holds.
std::string ControlTypeName(CONTROLTYPEID type) {
  switch (type) {
    case UIA_ButtonControlTypeId:
      return "button";
    case UIA_CheckBoxControlTypeId:
      return "check-box";
    case UIA_EditControlTypeId:
      return "edit";
    case UIA_GroupControlTypeId:
      return "group";
    case UIA_MenuBarControlTypeId:
      return "menu-bar";
    case UIA_MenuItemControlTypeId:
      return "menu-item";
    case UIA_SpinnerControlTypeId:
      return "spinner";
    case UIA_TextControlTypeId:
      return "text";
    default:
      return std::to_string(type);
  }
}

// Through FindAll: Wine 10's UI Automation walks no tree.
int PrintAutomation(const wchar_t* title) {
  HWND window = FindWindowW(nullptr, title);
  if (!window) return 2;
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  IUIAutomation* automation = nullptr;
  IUIAutomationElement* root = nullptr;
  IUIAutomationCondition* all = nullptr;
  IUIAutomationElementArray* found = nullptr;
  if (FAILED(CoCreateInstance(CLSID_CUIAutomation, nullptr, CLSCTX_INPROC_SERVER, IID_IUIAutomation,
                              reinterpret_cast<void**>(&automation))) ||
      FAILED(automation->ElementFromHandle(window, &root)) || FAILED(automation->CreateTrueCondition(&all)) ||
      FAILED(root->FindAll(TreeScope_Descendants, all, &found)) || !found)
    return 3;
  int count = 0;
  found->get_Length(&count);
  for (int i = 0; i < count; ++i) {
    IUIAutomationElement* element = nullptr;
    if (FAILED(found->GetElement(i, &element))) return 3;
    BSTR name = nullptr;
    CONTROLTYPEID type = 0;
    element->get_CurrentName(&name);
    element->get_CurrentControlType(&type);
    std::printf("%s %s\n", ControlTypeName(type).c_str(), name ? Utf8(name).c_str() : "");
    SysFreeString(name);
    element->Release();
  }
  found->Release();
  all->Release();
  root->Release();
  automation->Release();
  return 0;
}

}  // namespace

int main() {
  // Wide, for a title or a path in Cyrillic letters.
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  const std::wstring command = argc >= 2 ? argv[1] : L"";
  if (command == L"clipboard") return PrintClipboard();
  if (command == L"balloon-click") return SendTrayEvent(kBalloonUserClick, 0);
  if (command == L"version" && argc == 3) return PrintVersion(argv[2]);
  if (command == L"texts" && argc == 3)
    return EnumWindows(PrintWindowTitled, reinterpret_cast<LPARAM>(argv[2])) ? 0 : 2;
  if (command == L"windows") return PrintWindows();
  if (command == L"taskbar" && argc == 4) return OnTaskbarButton(argv[2], argv[3]);
  if (command == L"window" && argc == 3) return ShowWindowUntilClosed(argv[2]);
  if (command == L"start-minimized" && argc == 3) return StartMinimized(argv[2]);
  if (command == L"automation" && argc == 3) return PrintAutomation(argv[2]);
  std::fprintf(
      stderr,
      "usage: windows_side clipboard | balloon-click | version FILE | texts TITLE |\n"
      "       windows | taskbar FILE minimize|close|activate | window TITLE | start-minimized EXE |\n"
      "       automation TITLE\n");
  return 1;
}
