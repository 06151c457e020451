#include <windows.h>

#include <QWindow>

#include "UnderActiveWindow.h"

namespace tovinex {

void PutUnderActiveWindow(QWindow& window) {
  const auto handle = reinterpret_cast<HWND>(window.winId());
  const HWND foreground = GetForegroundWindow();
  if (!foreground || foreground == handle) return;
  // With one of the program's own windows in front the program is active
  // again; placed among the topmost windows it would stay one of them.
  DWORD process = 0;
  GetWindowThreadProcessId(foreground, &process);
  if (process == GetCurrentProcessId() || (GetWindowLongPtrW(foreground, GWL_EXSTYLE) & WS_EX_TOPMOST))
    return;
  SetWindowPos(handle, foreground, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

}  // namespace tovinex
