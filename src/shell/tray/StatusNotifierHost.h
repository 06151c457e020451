#pragma once

#include <QObject>

namespace tovinex {

// Whether Qt puts tray icons on a StatusNotifier tray, which sends single
// activations only and draws the menu itself.
bool StatusNotifierHostRegistered();

// Whether the desktop has a tray that takes an icon of Qt's own kind now.
bool SystemTrayAvailable();

// Tells when a StatusNotifier tray registers on the session bus, from its
// construction on; where there are no such trays it never does.
class StatusNotifierHostWatch : public QObject {
  Q_OBJECT
 public:
  explicit StatusNotifierHostWatch(QObject* parent = nullptr);

 signals:
  void Registered();
};

}  // namespace tovinex
