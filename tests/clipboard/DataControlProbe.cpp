// The copy on a Wayland compositor with the clipboard tool protocol, for
// data_control_check.py: takes commands on stdin, one a line, and answers on
// stdout.
//   copy TEXT    copies TEXT; answers COPIED or REFUSED message
//   race TEXT    answers HOLDING and keeps the event loop from running until
//                the next line, "go", has come; then posts the copy of TEXT,
//                which runs in the event loop's next pass before the socket's
//                readiness, gained meanwhile, is handled
//   ping         answers PONG: the event loop runs
//   quit
#include <unistd.h>

#include <QGuiApplication>
#include <QSocketNotifier>
#include <iostream>
#include <stdexcept>
#include <string>

#include "Cp1251.h"
#include "RusClipboard.h"

namespace {

void Report(const std::string& line) { std::cout << line << std::endl; }

// One line from stdin, waiting for it: the event loop stands still meanwhile.
std::string ReadLineHolding() {
  std::string line;
  for (char c; ::read(STDIN_FILENO, &c, 1) == 1 && c != '\n';) line += c;
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tovinex;
  QGuiApplication app(argc, argv);

  TRusClipboard RusClip;
  const auto copy = [&](const QString& text) {
    try {
      RusClip.SetAsText(Utf16ToCp1251(text.toStdU16String()));
      Report("COPIED");
    } catch (const std::exception& error) {
      Report(std::string("REFUSED ") + error.what());
    }
  };

  const auto run = [&](const QString& command) {
    const QString text = command.section(u' ', 1);
    if (command == QLatin1String("quit")) {
      QGuiApplication::quit();
    } else if (command == QLatin1String("ping")) {
      Report("PONG");
    } else if (command.startsWith(QLatin1String("copy "))) {
      copy(text);
    } else if (command.startsWith(QLatin1String("race "))) {
      Report("HOLDING");
      if (ReadLineHolding() == "go")
        QMetaObject::invokeMethod(
            &app, [=] { copy(text); }, Qt::QueuedConnection);
    }
  };
  QByteArray pending;
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    // One line at a time, so that the line after "race" is read by it.
    char c = 0;
    if (::read(STDIN_FILENO, &c, 1) != 1) return QGuiApplication::quit();
    if (c != '\n') {
      pending.append(c);
      return;
    }
    run(QString::fromUtf8(pending));
    pending.clear();
  });
  return app.exec();
}
