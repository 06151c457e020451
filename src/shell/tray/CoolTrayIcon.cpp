#include "CoolTrayIcon.h"

#include <QAction>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <utility>

#include "BalloonText.h"
#include "TrayMenu.h"

namespace tovinex {
namespace {

constexpr int kMaxBalloonSeconds = 255;

// A Wayland session has no XEmbed trays: one that holds no StatusNotifier
// tray yet may get one later.
bool WaylandSession() { return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"); }

}  // namespace

CoolTrayIcon::CoolTrayIcon(QObject* parent, StatusNotifierTimings timings)
    : QObject(parent),
      hostWatch_(timings),
      faces_{TrayImageIcon(IdleImage), TrayImageIcon(NewQuoteImage), TrayImageIcon(FailureImage),
             TrayImageIcon(BusyImage)},
      hint_(QStringLiteral("Kvotarium copypaster")) {
  connect(&hostWatch_, &StatusNotifierHostWatch::FirstAnswer, this, &CoolTrayIcon::DockWhereATrayIs);
  connect(&hostWatch_, &StatusNotifierHostWatch::Registered, this, &CoolTrayIcon::DockWhereATrayIs);
  DockWhereATrayIs();
}

CoolTrayIcon::~CoolTrayIcon() = default;

void CoolTrayIcon::MakeIcon() {
  icon_ = std::make_unique<QSystemTrayIcon>(faces_[static_cast<std::size_t>(iconIndex_)], this);
  icon_->setToolTip(hint_);
  AttachTrayMenu(*icon_, menu_);
  connect(icon_.get(), &QSystemTrayIcon::activated, this, &CoolTrayIcon::OnActivated);
  if (!balloon_) UseBalloon(MakeBalloonBackend(icon_.get(), statusNotifierTray_));
  icon_->setVisible(iconVisible_);
}

void CoolTrayIcon::UseBalloon(std::unique_ptr<BalloonBackend> balloon) {
  balloon_ = std::move(balloon);
  if (!balloon_) return;
  connect(balloon_.get(), &BalloonBackend::Clicked, this, &CoolTrayIcon::BalloonHintClick);
  connect(balloon_.get(), &BalloonBackend::Closed, this, &CoolTrayIcon::BalloonHintTimeout);
}

void CoolTrayIcon::DockWhereATrayIs() {
  if (icon_ || !hostWatch_.Answered()) return;
  statusNotifierTray_ = hostWatch_.HostRegistered();
  if (statusNotifierTray_ || !WaylandSession()) MakeIcon();
}

void CoolTrayIcon::SetIconIndex(int index) {
  index = std::clamp(index, 0, kTrayImageCount - 1);
  if (index == iconIndex_) return;
  iconIndex_ = index;
  if (icon_) icon_->setIcon(faces_[static_cast<std::size_t>(index)]);
  emit IconIndexChanged(index);
}

void CoolTrayIcon::ShowBalloonHint(const std::string& title, const std::string& text, BalloonIcon icon,
                                   int timeoutSeconds) {
  // Waiting for a tray, only a notification server can show it.
  if (!balloon_ && !icon_) UseBalloon(MakeBalloonBackend(nullptr, false));
  if (balloon_)
    balloon_->Show(BalloonTitle(title), BalloonText(text), icon,
                   std::clamp(timeoutSeconds, 0, kMaxBalloonSeconds));
}

void CoolTrayIcon::HideBalloonHint() {
  if (balloon_) balloon_->Hide();
}

void CoolTrayIcon::SetHint(const QString& hint) {
  hint_ = hint.left(kHintLength);
  if (icon_) icon_->setToolTip(hint_);
}

void CoolTrayIcon::SetPopupMenu(QMenu* menu) {
  menu_ = menu;
  if (icon_) AttachTrayMenu(*icon_, menu);
}

void CoolTrayIcon::SetIconVisible(bool visible) {
  iconVisible_ = visible;
  if (icon_) icon_->setVisible(visible);
}

// By the trays' state now: a StatusNotifier tray that has gone, or an XEmbed
// tray not yet started, holds nothing.
bool CoolTrayIcon::Docked() const {
  if (!icon_) return false;
  return statusNotifierTray_ ? hostWatch_.HostRegistered() : SystemTrayAvailable();
}

void CoolTrayIcon::SetMainForm(QWidget* form) {
  if (form_) form_->removeEventFilter(this);
  form_ = form;
  if (form_) form_->installEventFilter(this);
}

void CoolTrayIcon::ShowMainForm() {
  if (!form_) return;
  form_->setWindowState((form_->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  form_->show();
  form_->raise();
  form_->activateWindow();
}

void CoolTrayIcon::HideMainForm() {
  if (!form_) return;
  if (Docked())
    form_->hide();
  else
    TellNoTray();
}

void CoolTrayIcon::TellNoTray() {
  if (std::exchange(toldNoTray_, true)) return;
  auto* box = new QMessageBox(QMessageBox::Information, form_->windowTitle(),
                              QStringLiteral("Область уведомлений не найдена, и окну некуда убраться: "
                                             "оно остаётся на экране. Когда область уведомлений "
                                             "появится, значок встанет в неё, и OK снова будет "
                                             "убирать окно туда."),
                              QMessageBox::Ok, form_);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->show();
}

// Minimised where there is no tray, the window stays on the taskbar.
bool CoolTrayIcon::HidesWhenMinimized() const { return form_ && minimizeToTray_ && Docked(); }

void CoolTrayIcon::ApplicationMinimized() {
  if (HidesWhenMinimized()) form_->hide();
}

bool CoolTrayIcon::eventFilter(QObject* watched, QEvent* event) {
  if (!form_) return false;
  // GNOME 48's mutter says a window that the program has shown and that it
  // still frames is minimised (WM_STATE Iconic) until it maps it: only a
  // window that has been on screen since it was shown was minimised by the
  // user.
  if (watched == form_ && event->type() == QEvent::Show && !event->spontaneous()) {
    formOnScreen_ = false;
    if (QWindow* window = form_->windowHandle()) window->installEventFilter(this);
  } else if (watched == form_->windowHandle() && event->type() == QEvent::Expose &&
             form_->windowHandle()->isExposed()) {
    formOnScreen_ = true;
  }
  if (watched == form_ && event->type() == QEvent::WindowStateChange && form_->isMinimized() &&
      formOnScreen_ && HidesWhenMinimized()) {
    // Hidden from the event loop, not from inside the state change.
    QTimer::singleShot(0, form_, [form = form_] {
      if (form && form->isMinimized()) form->hide();
    });
  }
  return false;
}

void CoolTrayIcon::OnActivated(QSystemTrayIcon::ActivationReason reason) {
  // On other trays Trigger is the press that also starts every double-click.
  if (reason == QSystemTrayIcon::DoubleClick || (reason == QSystemTrayIcon::Trigger && statusNotifierTray_))
    ChooseDefaultItem();
}

void CoolTrayIcon::ChooseDefaultItem() {
  if (menu_ && menu_->defaultAction()) menu_->defaultAction()->trigger();
}

}  // namespace tovinex
