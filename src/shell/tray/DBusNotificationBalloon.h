#pragma once

#include <QDBusConnection>
#include <optional>

#include "BalloonBackend.h"

namespace tovinex {

// The balloon as a notification of the desktop's notification server
// (org.freedesktop.Notifications), spoken to directly: the text escaped where
// the server reads markup, a default action so that a click comes back, each
// balloon replacing the last, and only this balloon's own events counted.
class DBusNotificationBalloon : public BalloonBackend {
  Q_OBJECT
 public:
  struct Capabilities {
    bool bodyMarkup = false;
    bool actions = false;
  };

  // Asks the server once what it can do; nothing where no server answers.
  static std::optional<Capabilities> Probe(const QDBusConnection& bus);

  DBusNotificationBalloon(const QDBusConnection& bus, Capabilities capabilities);

  void Show(const QString& title, const QString& text, BalloonIcon icon, int timeoutSeconds) override;
  void Hide() override;

 private slots:
  void OnActionInvoked(uint id, const QString& actionKey);
  void OnNotificationClosed(uint id, uint reason);

 private:
  QDBusConnection bus_;
  Capabilities capabilities_;
  uint id_ = 0;  // the notification on screen, 0 for none
};

}  // namespace tovinex
