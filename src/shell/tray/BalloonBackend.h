#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "TrayPort.h"

class QSystemTrayIcon;

namespace tovinex {

// One way of showing the tray's balloon. At most one balloon is up; showing
// another replaces it. Exactly one of the signals ends a balloon the user or
// the time-out ended; a balloon taken away by Show or Hide ends silently.
class BalloonBackend : public QObject {
  Q_OBJECT
 public:
  // Title and text are shown as given, as plain text; 0 seconds never expires.
  virtual void Show(const QString& title, const QString& text, BalloonIcon icon, int timeoutSeconds) = 0;
  virtual void Hide() = 0;

 signals:
  void Clicked();
  void Closed();  // timed out or closed by the user
};

// The desktop's notification server where one answers on the session bus,
// Qt's own balloon otherwise. A server that cannot report clicks is only
// worth it where Qt would talk to that same server anyway (a StatusNotifier
// tray): elsewhere Qt's clickable balloon serves better. Without a tray icon
// only the server can show one; null where there is none either.
std::unique_ptr<BalloonBackend> MakeBalloonBackend(QSystemTrayIcon* tray, bool statusNotifierTray);

}  // namespace tovinex
