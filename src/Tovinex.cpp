// Tovinex: a tray notifier for the quote site Kvotarium.
#include <memory>

#include "ApplicationWindow.h"
#include "CoolTrayIconImages.h"
#include "CursorBlinkTimeout.h"
#include "DialogLook.h"
#include "RunningCopy.h"
#include "Settings.h"
#include "TApplication.h"
#include "Unit1.h"
#include "Unit2.h"
#include "WindowSystemChoice.h"

int main(int argc, char* argv[]) {
  tovinex::ChooseWindowSystem();
  tovinex::TApplication Application(argc, argv);
  tovinex::UseDialogLook(Application);
  Application.SetTitle(QStringLiteral("Kvotarium копипастер"));
  // Names the installed desktop entry, whose icon and name the desktop shows.
  Application.setDesktopFileName(QStringLiteral(TOVINEX_APP_ID));
  // A tray program lives on with no window shown; it ends only through the
  // main window's close.
  Application.setQuitOnLastWindowClosed(false);
  const QString settingsPath = tovinex::SettingsPath(QCoreApplication::applicationFilePath());
  // Started again with the same settings file, the program only brings the
  // running copy's settings window forward.
  const tovinex::RunningCopy runningCopy(settingsPath);
  if (!runningCopy.First()) return 0;
  const tovinex::CursorBlinkTimeout cursorBlinkTimeout(std::chrono::seconds(10));

  tovinex::TForm1 Form1(TOVINEX_SITE_HOST, TOVINEX_SITE_PORT, settingsPath);
  // Set once the tray icon has asked to dock: every window, the tray's own
  // too, renders the icon for the window manager, and the dock need not wait.
  Application.setWindowIcon(tovinex::ApplicationIcon());
  QObject::connect(&Form1, &tovinex::TForm1::Closed, &Application, [] { QCoreApplication::exit(0); });
  QObject::connect(&runningCopy, &tovinex::RunningCopy::SettingsWanted, &Form1, &tovinex::TForm1::N2Click);
  tovinex::ApplicationWindow applicationWindow(Application.Title(), Form1);
  std::unique_ptr<tovinex::TForm2> Form2;
  Form1.Form2 = [&]() -> tovinex::TForm2& {
    if (!Form2) {
      Form2 = std::make_unique<tovinex::TForm2>();
      applicationWindow.Own(*Form2);
    }
    return *Form2;
  };
  QObject::connect(&applicationWindow, &tovinex::ApplicationWindow::Minimized, &Form1.CoolTrayIcon1,
                   &tovinex::CoolTrayIcon::ApplicationMinimized);

  applicationWindow.Start();
  return Application.exec();
}
