#include "ProgramModal.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <utility>
#include <vector>

namespace tovinex {
namespace {

// The windows the user works in. Menus, tooltips and balloons are not, nor is
// the tray icon's own window, which the window manager never sees.
bool IsProgramWindow(const QWidget& window) {
  const Qt::WindowType type = window.windowType();
  return (type == Qt::Window || type == Qt::Dialog) &&
         !window.windowFlags().testFlag(Qt::BypassWindowManagerHint);
}

}  // namespace

int ExecModalToProgramWindows(QMessageBox& box) {
  std::vector<std::pair<QPointer<QWidget>, QPointer<QWidget>>> disabled;  // window, its focus
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window == &box || !window->isEnabled() || !IsProgramWindow(*window)) continue;
    disabled.emplace_back(window, window->focusWidget());
    window->setEnabled(false);
  }
  QEventLoop loop;
  QObject::connect(&box, &QDialog::finished, &loop, &QEventLoop::quit);
  box.show();
  loop.exec(QEventLoop::DialogExec);
  for (const auto& [window, focus] : disabled) {
    if (!window) continue;
    window->setEnabled(true);
    if (focus) focus->setFocus(Qt::OtherFocusReason);
  }
  return box.result();
}

}  // namespace tovinex
