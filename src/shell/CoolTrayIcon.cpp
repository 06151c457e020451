/*
 * Keeps the tray icon, its balloon, its menu and the main form working together. The quote code's
 * calls come in through SetIconIndex and ShowBalloonHint, and balloon clicks and closings go out
 * again as this class's signals. The kind of tray, asked once at construction, decides both the
 * balloon backend and which click runs the menu's default action. An event filter on the main form
 * turns minimizing into hiding when minimizeToTray_ is set.
 */
#include "CoolTrayIcon.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QEvent>
#include <QTimer>
#include <algorithm>

#include "BalloonText.h"

namespace tovinex {
namespace {

constexpr int kMaxBalloonSeconds = 255;

// Qt puts the icon on a StatusNotifier tray exactly when the watcher says a
// host is registered, and asks once per process, when the first tray icon is
// made; the same question, asked at the same moment, gives the same answer.
bool StatusNotifierHostRegistered() {
  const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
  const QDBusConnection bus = QDBusConnection::sessionBus();
  // Without a session bus or a watcher the answer is no, and no property call is made.
  if (!bus.isConnected() || !bus.interface()->isServiceRegistered(watcher)) return false;
  QDBusMessage get = QDBusMessage::createMethodCall(watcher, QStringLiteral("/StatusNotifierWatcher"),
                                                    QStringLiteral("org.freedesktop.DBus.Properties"),
                                                    QStringLiteral("Get"));
  get << watcher << QStringLiteral("IsStatusNotifierHostRegistered");
  const QDBusMessage reply = bus.call(get, QDBus::Block, 3000);
  // Properties.Get wraps its value in a variant, hence the two steps to reach the bool. An error
  // or a reply that has not come within 3000 ms also counts as no host.
  return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
         reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

}  // namespace

// Members are initialised in the order the class declares them, so that order must match this
// list: icon_ takes its first face from faces_, and the balloon backend is given icon_ and
// statusNotifierTray_. The icon is shown last, with its hint and connections already in place.
CoolTrayIcon::CoolTrayIcon(QObject* parent)
    : QObject(parent),
      statusNotifierTray_(StatusNotifierHostRegistered()),
      faces_{TrayImageIcon(IdleImage), TrayImageIcon(NewQuoteImage), TrayImageIcon(FailureImage),
             TrayImageIcon(BusyImage)},
      icon_(faces_[IdleImage], this),
      balloon_(MakeBalloonBackend(icon_, statusNotifierTray_)) {
  icon_.setToolTip(QStringLiteral("Kvotarium copypaster"));
  connect(&icon_, &QSystemTrayIcon::activated, this, &CoolTrayIcon::OnActivated);
  connect(balloon_.get(), &BalloonBackend::Clicked, this, &CoolTrayIcon::BalloonHintClick);
  connect(balloon_.get(), &BalloonBackend::Closed, this, &CoolTrayIcon::BalloonHintTimeout);
  icon_.show();
}

CoolTrayIcon::~CoolTrayIcon() = default;

void CoolTrayIcon::SetIconIndex(int index) {
  // An index out of range takes the nearest face: 7 becomes 3 and -2 becomes 0. The comparison
  // comes after the clamp, so a repeated face neither sets the icon again nor emits the signal.
  index = std::clamp(index, 0, kTrayImageCount - 1);
  if (index == iconIndex_) return;
  iconIndex_ = index;
  icon_.setIcon(faces_[static_cast<std::size_t>(index)]);
  emit IconIndexChanged(index);
}

void CoolTrayIcon::ShowBalloonHint(const std::string& title, const std::string& text, BalloonIcon icon,
                                   int timeoutSeconds) {
  // The time is held within 0 to kMaxBalloonSeconds: 600 seconds become 255, and a negative time
  // becomes 0.
  balloon_->Show(BalloonTitle(title), BalloonText(text), icon,
                 std::clamp(timeoutSeconds, 0, kMaxBalloonSeconds));
}

void CoolTrayIcon::HideBalloonHint() { balloon_->Hide(); }

void CoolTrayIcon::SetHint(const QString& hint) { icon_.setToolTip(hint.left(kHintLength)); }

void CoolTrayIcon::SetPopupMenu(QMenu* menu) {
  menu_ = menu;
  icon_.setContextMenu(menu);
}

void CoolTrayIcon::SetMainForm(QWidget* form) {
  if (form_) form_->removeEventFilter(this);
  form_ = form;
  if (form_) form_->installEventFilter(this);
}

void CoolTrayIcon::ShowMainForm() {
  if (!form_) return;
  // Only the minimized flag is cleared, so a form that was maximized before comes back maximized.
  form_->setWindowState((form_->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  form_->show();
  form_->raise();
  form_->activateWindow();
}

void CoolTrayIcon::HideMainForm() {
  if (form_) form_->hide();
}

bool CoolTrayIcon::eventFilter(QObject* watched, QEvent* event) {
  if (watched == form_ && event->type() == QEvent::WindowStateChange && minimizeToTray_ &&
      form_->isMinimized()) {
    // Hidden from the event loop, not from inside the state change.
    QTimer::singleShot(0, form_, [form = form_] {
      // The form may have been restored before this runs; it then stays on screen.
      if (form && form->isMinimized()) form->hide();
    });
  }
  // The filter only watches: false lets the form handle its event as usual.
  return false;
}

void CoolTrayIcon::OnActivated(QSystemTrayIcon::ActivationReason reason) {
  // On other trays Trigger is the press that also starts every double-click.
  if (reason == QSystemTrayIcon::DoubleClick || (reason == QSystemTrayIcon::Trigger && statusNotifierTray_))
    ChooseDefaultItem();
}

void CoolTrayIcon::ChooseDefaultItem() {
  // Without a menu, or with a menu that has no default action, the click does nothing.
  if (menu_ && menu_->defaultAction()) menu_->defaultAction()->trigger();
}

}  // namespace tovinex
