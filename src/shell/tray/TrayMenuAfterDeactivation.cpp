#include <windows.h>

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>

#include "TrayMenu.h"

namespace tovinex {
namespace {

// Longer than the shell takes to tell the program it has lost the keyboard.
constexpr int kLongestDeactivationWaitMs = 500;

// A click on the notification area makes the shell the foreground window,
// and the program is to give its menu the foreground, which keeps the
// program active while the menu is up: Qt does so only when it sees none of
// the program's windows focused. With a window of the program active, the
// click may reach the program before Qt has taken in that window's
// deactivation: still queued, or under Wine not yet sent at all. Qt would
// then open the menu, take in the deactivation, find the program inactive
// and close the menu at once. So with a window of the program focused the
// menu waits for Qt to see it lose the keyboard, and it is given the
// foreground itself where the deactivation does not come.
class TrayMenuOpener : public QObject {
  Q_OBJECT
 public:
  explicit TrayMenuOpener(QSystemTrayIcon& icon) : QObject(&icon), icon_(icon) {
    connect(&icon, &QSystemTrayIcon::activated, this, &TrayMenuOpener::OnActivated);
    // Opened once Qt has finished taking in the change.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] {
      if (deactivationWait_.isActive())
        QMetaObject::invokeMethod(this, &TrayMenuOpener::OpenIfWaiting, Qt::QueuedConnection);
    });
    deactivationWait_.setSingleShot(true);
    deactivationWait_.setInterval(kLongestDeactivationWaitMs);
    connect(&deactivationWait_, &QTimer::timeout, this, &TrayMenuOpener::Open);
  }

  void SetMenu(QMenu* menu) { menu_ = menu; }

 private:
  void OnActivated(QSystemTrayIcon::ActivationReason reason) {
    if (reason != QSystemTrayIcon::Context || !menu_) return;
    at_ = MenuPoint();
    if (QGuiApplication::focusWindow())
      deactivationWait_.start();
    else
      Open();
  }

  void OpenIfWaiting() {
    if (deactivationWait_.isActive()) Open();
  }

  void Open() {
    deactivationWait_.stop();
    if (!menu_) return;
    menu_->popup(at_);
    const auto window = reinterpret_cast<HWND>(menu_->winId());
    if (GetForegroundWindow() != window) SetForegroundWindow(window);
  }

  // Where the pointer clicked the icon; opened from the keyboard, at the icon.
  QPoint MenuPoint() const {
    const QPoint pointer = QCursor::pos();
    const QRect iconArea = icon_.geometry();
    return iconArea.isEmpty() || iconArea.contains(pointer) ? pointer : iconArea.center();
  }

  QSystemTrayIcon& icon_;
  QPointer<QMenu> menu_;
  QPoint at_;
  QTimer deactivationWait_;
};

}  // namespace

void AttachTrayMenu(QSystemTrayIcon& icon, QMenu* menu) {
  auto* opener = icon.findChild<TrayMenuOpener*>(QString(), Qt::FindDirectChildrenOnly);
  if (!opener) opener = new TrayMenuOpener(icon);
  opener->SetMenu(menu);
}

}  // namespace tovinex

#include "TrayMenuAfterDeactivation.moc"
