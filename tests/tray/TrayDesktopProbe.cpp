// The tray on a real desktop, for desktop_check.py: shows what happens on
// stdout and takes commands on stdin, one a line:
//   balloon SECONDS TEXT   the new-quote balloon
//   copy                   the copy command
//   form                   reports whether the main window is visible
//   quit
// Reports: ICON x y w h window (whenever the icon docks or moves; 0 0 0 0 0 undocked),
// BALLOON x y w h (Qt's balloon window), CLICK, TIMEOUT, MENU, DEFAULT, FORM,
// COPIED or REFUSED face message (after each copy; face is the image index).
#include <unistd.h>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QSocketNotifier>
#include <QTimer>

#include <iostream>
#include <stdexcept>
#include <string>

#include "CoolTrayIcon.h"
#include "Cp1251.h"
#include "RusClipboard.h"

namespace {

void Report(const QString& line) { std::cout << line.toStdString() << std::endl; }

QString Geometry(const QRect& r) {
  return QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tovinex;
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);

  QLabel form(QStringLiteral("Tovinex settings"));
  form.setWindowTitle(QStringLiteral("Tovinex"));
  form.setWindowIcon(ApplicationIcon());
  form.resize(300, 120);

  QMenu menu;
  menu.addAction(QString::fromStdU16String(u"Отключить"));
  QAction* N2 = menu.addAction(QString::fromStdU16String(u"Настройки"));
  QAction* N5 = menu.addAction(QString::fromStdU16String(u"Скопировать последнюю цитату"));
  menu.addSeparator();
  menu.addAction(QString::fromStdU16String(u"Выход"));
  menu.setDefaultAction(N2);

  CoolTrayIcon tray;
  tray.SetPopupMenu(&menu);
  tray.SetMainForm(&form);
  tray.SetMinimizeToTray(true);

  TRusClipboard RusClip;
  std::string LastQuote;
  const auto copy = [&] {
    try {
      CopyLastQuote(RusClip, LastQuote, tray);
      Report(QStringLiteral("COPIED"));
    } catch (const std::exception& error) {
      Report(QStringLiteral("REFUSED %1 %2").arg(tray.IconIndex()).arg(QString::fromUtf8(error.what())));
    }
  };

  QObject::connect(&tray, &CoolTrayIcon::BalloonHintClick, [&] {
    Report(QStringLiteral("CLICK"));
    copy();
  });
  QObject::connect(&tray, &CoolTrayIcon::BalloonHintTimeout, [] { Report(QStringLiteral("TIMEOUT")); });
  QObject::connect(&menu, &QMenu::aboutToShow, [] { Report(QStringLiteral("MENU")); });
  QObject::connect(N2, &QAction::triggered, [&] {
    Report(QStringLiteral("DEFAULT"));
    tray.ShowMainForm();
  });
  QObject::connect(N5, &QAction::triggered, copy);

  // Qt makes a new window for the icon each time it docks; on a Wayland
  // session the icon itself comes only with a tray.
  QString docked;
  QTimer dockWatch;
  QObject::connect(&dockWatch, &QTimer::timeout, [&] {
    WId window = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == QLatin1String("QSystemTrayIconSys") && w->isVisible()) window = w->winId();
    const auto* qtIcon = tray.findChild<QSystemTrayIcon*>();
    const QRect at = qtIcon ? qtIcon->geometry() : QRect();
    const QString now = Geometry(window && at.isValid() ? at : QRect()) + QStringLiteral(" %1").arg(window);
    if (now == docked) return;
    docked = now;
    Report(QStringLiteral("ICON ") + now);
  });
  dockWatch.start(100);

  const auto run = [&](const QString& command) {
    if (command == QLatin1String("quit")) {
      QApplication::quit();
    } else if (command.startsWith(QLatin1String("balloon "))) {
      const int seconds = command.section(u' ', 1, 1).toInt();
      QString text = command.section(u' ', 2);
      LastQuote = Utf16ToCp1251(text.replace(QLatin1String("\\r"), QLatin1String("\r")).toStdU16String());
      tray.SetIconIndex(NewQuoteImage);
      tray.ShowBalloonHint(Utf16ToCp1251(u"Kvotarium пишет:"), LastQuote, BalloonIcon::Info, seconds);
      for (QWidget* window : QApplication::topLevelWidgets())
        if (window->inherits("QBalloonTip") && window->isVisible())
          Report(QStringLiteral("BALLOON ") + Geometry(window->frameGeometry()));
    } else if (command == QLatin1String("copy")) {
      copy();
    } else if (command == QLatin1String("form")) {
      Report(QStringLiteral("FORM ") + (form.isVisible() ? "visible" : "hidden") +
             (form.isMinimized() ? " minimized" : ""));
    }
  };
  QByteArray pending;
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char chunk[4096];
    const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (got <= 0) return QApplication::quit();
    pending.append(chunk, static_cast<qsizetype>(got));
    for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1))
      run(QString::fromUtf8(pending.left(end)));
  });

  form.show();
  return app.exec();
}
