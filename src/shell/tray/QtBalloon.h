#pragma once

#include <QPointer>
#include <QWidget>

#include "BalloonBackend.h"

namespace tovinex {

// Qt's balloon of the tray icon (XEmbed trays, Windows). Where Qt draws the
// balloon itself, Qt also reports a press on the tray icon as a balloon click
// and reports no time-out at all; so the balloon window is watched: only a
// press on it counts as a click, and its going away unclicked as the end.
class QtBalloon : public BalloonBackend {
  Q_OBJECT
 public:
  explicit QtBalloon(QSystemTrayIcon& tray);
  ~QtBalloon() override;

  void Show(const QString& title, const QString& text, BalloonIcon icon, int timeoutSeconds) override;
  void Hide() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnMessageClicked();
  void OnBalloonWindowGone();
  void Watch(QWidget* balloonWindow);
  void Forget();

  QSystemTrayIcon& tray_;
  bool up_ = false;         // a balloon of ours may be on screen
  bool drawnByQt_ = false;  // Qt opened a balloon window for it
  bool pressedOnBalloon_ = false;
  QPointer<QWidget> balloonWindow_;
};

}  // namespace tovinex
