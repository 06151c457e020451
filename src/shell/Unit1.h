#pragma once
// The settings window, the program's main window: it owns every component
// and holds the handlers that tie the check, the schedule, the settings file
// and the tray together. Handlers stay a few lines over subsystem code.

#include <QMainWindow>
#include <QMargins>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "CoolTrayIcon.h"
#include "HeldCommands.h"
#include "HttpClient.h"
#include "QuoteCheck.h"
#include "RusClipboard.h"
#include "WindowTimer.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSessionManager;

namespace tovinex {

class SpinEdit;
class TForm2;

class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  // The site to check and the settings file to keep; both fixed for the run.
  TForm1(const std::string& siteHost, quint16 sitePort, const QString& settingsPath);
  ~TForm1() override;

  void setVisible(bool visible) override;

  // Handlers, named after the component and the event.
  void FormCreate();
  void FormActivate();
  bool FormCloseQuery();
  void FormClose();
  // At the end of the session the settings are written as on "Выход"; a
  // refused write cannot keep the session from ending, so it is told on the
  // standard error and the program ends all the same.
  void SaveAtSessionEnd();
  void Timer1Timer();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void CheckBox2Click();
  void N1Click();
  void N2Click();
  void N4Click();
  void N5Click();
  void N8Click();
  void N11Click();
  void CoolTrayIcon1Startup(bool& ShowMainForm);
  void CoolTrayIcon1BalloonHintClick();
  void CoolTrayIcon1BalloonHintTimeout();
  // The desktop session is about to end: the same question; No refuses the
  // end of the session. A question already up answers it instead.
  void SessionEndQuery(QSessionManager& manager);

  // Controls and components, under their default names.
  QGroupBox* GroupBox1;
  QLabel* Label1;
  SpinEdit* SpinEdit1;
  QLabel* Label2;
  QLineEdit* Edit1;
  QCheckBox* CheckBox1;
  QCheckBox* CheckBox2;
  QPushButton* Button2;
  QPushButton* Button1;
  QPushButton* Button3;
  QMenu* N6;
  QAction* N9;
  QAction* N10;
  QAction* N11;
  QMenu* N7;
  QAction* N8;
  QMenu* PopupMenu1;
  QAction* N1;
  QAction* N2;
  QAction* N5;
  QAction* N3;
  QAction* N4;
  HttpClient IdHTTP1;
  CoolTrayIcon CoolTrayIcon1;
  WindowTimer Timer1;
  QuoteCheck Check;  // holds LastQuote, LastQuoteSum and RandomQuotes
  // Ticks, "Вручную", pause and resume, and the two copies wait for a
  // running check; the settings themselves do not.
  HeldCommands Held{Check};
  std::unique_ptr<TRusClipboard> RusClip;
  // The About window, built on first use: most runs never show it.
  std::function<TForm2&()> Form2;

  int CheckInterval = 0;  // milliseconds, as last applied with OK
  bool Paused = false;
  bool FirstActivation = true;

 signals:
  // The window has closed for good: the program ends.
  void Closed();

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateControls();
  void CreateMenus();
  void LayOut();
  // then runs when the check has ended; commands held meanwhile follow it.
  void RunCheck(std::function<void()> then = {});
  void SwitchPause();
  void CopyQuote();
  void LetGoWhileHidden();

  const QString settingsPath_;
  bool shown_ = false;
  std::optional<QMargins> lastFrame_;  // the window manager's frame as the window was last hidden
  // The session manager has told the program to end: the closes that follow
  // are not asked, and save only what a Yes to the session end agreed to.
  bool sessionEnding_ = false;
  bool sessionEndAgreed_ = false;  // by a Yes to this session end's question
  bool closed_ = false;            // for good, by whichever path came first
};

}  // namespace tovinex
