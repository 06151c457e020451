#pragma once

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>
#include <QWidget>
#include <array>
#include <memory>
#include <string>

#include "BalloonBackend.h"
#include "CoolTrayIconImages.h"
#include "StatusNotifierHost.h"
#include "TrayPort.h"

namespace tovinex {

// The program's presence in the notification area: the face by image index,
// the tooltip, the right-button menu with its default item, balloons, and the
// main window hidden to the tray when minimised. The icon is shown from
// construction to destruction; a QApplication must exist first.
//
// Mouse: the right button's press opens the menu; a left click does nothing;
// a double-click chooses the menu's default item. StatusNotifier trays never
// send double-clicks, so there the primary click chooses the default item.
//
// Where no tray is there to hold the icon, the main window is never hidden:
// it would be out of reach. The user is told why, once. On a Wayland
// session, whose trays are all StatusNotifier trays, the icon waits for a
// tray to appear and then docks; elsewhere Qt docks it in a tray that
// appears later by itself.
//
// Qt settles which kind of tray its icons go to when the first one is made,
// by asking the status-notifier watcher and waiting for the answer. So the
// icon is made only once the watcher has answered the program's own
// question, which never waits: Qt's then gets the same answer at once, and
// the program's idea of its tray is the one Qt uses.
class CoolTrayIcon : public QObject, public TrayPort {
  Q_OBJECT
 public:
  static constexpr int kHintLength = 127;

  explicit CoolTrayIcon(QObject* parent = nullptr, StatusNotifierTimings timings = {});
  ~CoolTrayIcon() override;

  // An index at or past the end selects the last image, one below 0 the first.
  void SetIconIndex(int index) override;
  int IconIndex() const { return iconIndex_; }

  // Title and text are Windows-1251, cut to 63 and 255 characters; a balloon
  // on screen is replaced. The time-out is in seconds, 0 to 255.
  void ShowBalloonHint(const std::string& title, const std::string& text, BalloonIcon icon,
                       int timeoutSeconds) override;
  void HideBalloonHint();

  // The tooltip; only its first 127 characters are kept.
  void SetHint(const QString& hint);
  QString Hint() const { return hint_; }

  // Not owned; its default action (QMenu::setDefaultAction) is the item a
  // double-click chooses.
  void SetPopupMenu(QMenu* menu);
  QMenu* PopupMenu() const { return menu_; }

  // The window ShowMainForm, HideMainForm and minimising to the tray act on.
  void SetMainForm(QWidget* form);
  void SetMinimizeToTray(bool on) { minimizeToTray_ = on; }
  bool MinimizeToTray() const { return minimizeToTray_; }

  void SetIconVisible(bool visible);
  bool IconVisible() const { return iconVisible_; }
  // Whether a tray holds the icon now.
  bool Docked() const;

  // True where the tray host sends single activations only.
  bool PrimaryClickChoosesDefault() const { return statusNotifierTray_; }

  // From minimised, hidden or behind other windows to the front.
  void ShowMainForm();
  // Into the tray; where there is none the window stays.
  void HideMainForm();
  // The application was minimised as a whole, as Windows does from its
  // taskbar button: into the tray, as when the main window is minimised.
  void ApplicationMinimized();

 signals:
  // The face has changed.
  void IconIndexChanged(int index);
  // A click on the balloon itself; a press on the icon never counts.
  void BalloonHintClick();
  // The balloon timed out or was closed by the user.
  void BalloonHintTimeout();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Makes the icon once the watcher has answered, where a tray is there to
  // take it.
  void DockWhereATrayIs();
  void MakeIcon();
  void UseBalloon(std::unique_ptr<BalloonBackend> balloon);
  void OnActivated(QSystemTrayIcon::ActivationReason reason);
  void ChooseDefaultItem();
  void TellNoTray();
  bool HidesWhenMinimized() const;

  StatusNotifierHostWatch hostWatch_;
  bool statusNotifierTray_ = false;
  std::array<QIcon, kTrayImageCount> faces_;
  std::unique_ptr<QSystemTrayIcon> icon_;    // null while waiting for a tray
  std::unique_ptr<BalloonBackend> balloon_;  // may refer to icon_; null where nothing can show one
  int iconIndex_ = IdleImage;
  QString hint_;
  bool iconVisible_ = true;
  QPointer<QMenu> menu_;
  QPointer<QWidget> form_;
  bool minimizeToTray_ = false;
  bool formOnScreen_ = false;  // exposed since the program last showed it
  bool toldNoTray_ = false;
};

}  // namespace tovinex
