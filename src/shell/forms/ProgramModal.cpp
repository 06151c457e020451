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

constexpr char kAnswerable[] = "tovinexAnswerable";

}  // namespace

void KeepAnswerableOverOtherBoxes(QMessageBox& box) { box.setProperty(kAnswerable, true); }

int ExecModalToProgramWindows(QMessageBox& box) {
  std::vector<std::pair<QPointer<QWidget>, QPointer<QWidget>>> disabled;  // window, its focus
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window == &box || !window->isEnabled() || !IsProgramWindow(*window) ||
        window->property(kAnswerable).toBool())
      continue;
    disabled.emplace_back(window, window->focusWidget());
    window->setEnabled(false);
    // Menus are windows of their own, which Qt's modality never blocks; the
    // tray's menu belongs to the main window.
    for (QWidget* child : window->findChildren<QWidget*>()) {
      if (child->windowType() == Qt::Popup && !child->testAttribute(Qt::WA_ForceDisabled))
        child->setEnabled(true);
    }
  }
  // Application modality would block the tray icon's window. Modal to a
  // window hierarchy with no parent, the box blocks nothing itself, while the
  // window manager still keeps it above the program's windows as a dialog
  // modal to all of them.
  const Qt::WindowFlags flags = box.windowFlags();
  box.setWindowModality(Qt::WindowModal);
  box.setWindowFlags(flags);  // a change of modality drops the stay-on-top hint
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
