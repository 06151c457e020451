#include "QtBalloon.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSystemTrayIcon>

namespace tovinex {
namespace {

QSystemTrayIcon::MessageIcon QtIcon(BalloonIcon icon) {
  switch (icon) {
    case BalloonIcon::Info:
      return QSystemTrayIcon::Information;
    case BalloonIcon::Warning:
      return QSystemTrayIcon::Warning;
    case BalloonIcon::Error:
      return QSystemTrayIcon::Critical;
    case BalloonIcon::None:
      break;
  }
  return QSystemTrayIcon::NoIcon;
}

// Qt keeps a single balloon window of this class; a clicked one lingers
// hidden until its deferred deletion, so only a visible one is the new one.
QWidget* QtBalloonWindow() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->inherits("QBalloonTip") && window->isVisible()) return window;
  return nullptr;
}

}  // namespace

QtBalloon::QtBalloon(QSystemTrayIcon& tray) : tray_(tray) {
  connect(&tray_, &QSystemTrayIcon::messageClicked, this, &QtBalloon::OnMessageClicked);
}

QtBalloon::~QtBalloon() { Forget(); }

void QtBalloon::Show(const QString& title, const QString& text, BalloonIcon icon, int timeoutSeconds) {
  Forget();
  tray_.showMessage(title, text, QtIcon(icon), timeoutSeconds * 1000);
  up_ = true;
  Watch(QtBalloonWindow());
}

void QtBalloon::Hide() {
  if (!up_) return;
  Forget();
  // An empty message is how Qt is told to take its balloon away.
  tray_.showMessage(QString(), QString(), QSystemTrayIcon::NoIcon, 0);
}

bool QtBalloon::eventFilter(QObject* watched, QEvent* event) {
  if (watched == balloonWindow_ && event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
    pressedOnBalloon_ = true;
  return false;
}

void QtBalloon::OnMessageClicked() {
  if (!up_) return;
  // Qt's own balloon window reports the press on the tray icon too.
  if (drawnByQt_ && !pressedOnBalloon_) return;
  Forget();
  emit Clicked();
}

void QtBalloon::OnBalloonWindowGone() {
  Forget();
  emit Closed();
}

void QtBalloon::Watch(QWidget* balloonWindow) {
  if (!balloonWindow) return;
  drawnByQt_ = true;
  balloonWindow_ = balloonWindow;
  balloonWindow->installEventFilter(this);
  connect(balloonWindow, &QObject::destroyed, this, &QtBalloon::OnBalloonWindowGone);
}

void QtBalloon::Forget() {
  if (balloonWindow_) {
    balloonWindow_->removeEventFilter(this);
    disconnect(balloonWindow_, nullptr, this, nullptr);
  }
  balloonWindow_ = nullptr;
  up_ = drawnByQt_ = pressedOnBalloon_ = false;
}

}  // namespace tovinex
