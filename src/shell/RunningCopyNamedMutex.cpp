// The mark is a named mutex of the user's session, which Windows gives to
// one process only and takes back when the process ends, however it ends.
// A later start reaches the holder with a window message of the same name,
// posted to every top-level window: the holder's tray icon has such a window
// even while the settings window is hidden. The later start was just
// launched by the user, so it may pass on the right to come to the front.
#include <windows.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <string>

#include "RunningCopy.h"

namespace tovinex {

struct RunningCopy::Mark : QAbstractNativeEventFilter {
  HANDLE mutex = nullptr;
  UINT message = 0;
  RunningCopy* owner = nullptr;

  ~Mark() override {
    if (mutex) CloseHandle(mutex);
  }

  // Each top-level window of the program gets the message; showing the
  // settings window again changes nothing.
  bool nativeEventFilter(const QByteArray& /*eventType*/, void* event, qintptr* /*result*/) override {
    if (static_cast<const MSG*>(event)->message != message) return false;
    emit owner->SettingsWanted();
    return true;
  }
};

RunningCopy::RunningCopy(const QString& settingsPath) : mark_(std::make_unique<Mark>()) {
  // Windows' file names are not case-sensitive.
  const std::wstring key = RunningCopyKey(settingsPath.toLower()).toStdWString();
  mark_->owner = this;
  mark_->message = RegisterWindowMessageW((L"Tovinex-ShowSettings-" + key).c_str());
  mark_->mutex = CreateMutexW(nullptr, FALSE, (L"Local\\Tovinex-" + key).c_str());
  // Without a mutex nothing tells of another copy: this start runs.
  if (!mark_->mutex || GetLastError() != ERROR_ALREADY_EXISTS) {
    if (mark_->message) QCoreApplication::instance()->installNativeEventFilter(mark_.get());
    return;
  }
  first_ = false;
  AllowSetForegroundWindow(ASFW_ANY);
  if (mark_->message) PostMessageW(HWND_BROADCAST, mark_->message, 0, 0);
}

RunningCopy::~RunningCopy() {
  if (first_) QCoreApplication::instance()->removeNativeEventFilter(mark_.get());
}

}  // namespace tovinex
