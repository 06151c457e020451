/*
 * Catches what an event handler throws and shows it in a modal error box, whose nested event loop
 * delivers events through notify again, so other handlers may run while the box is up.
 */
#include "TApplication.h"

#include <QMessageBox>
#include <exception>

#include "ProgramModal.h"

namespace tovinex {

QString ErrorBoxText(const QString& message) {
  // The empty test comes first because back() needs a character.
  if (!message.isEmpty() && message.back() > u'.') return message + u'.';
  return message;
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    ShowException(QString::fromUtf8(error.what()));
  } catch (...) {
    ShowException(QStringLiteral("Unknown error"));
  }
  // The handler ran, though not to its end.
  return true;
}

void TApplication::ShowException(const QString& message) {
  QMessageBox box(QMessageBox::Critical, title_, ErrorBoxText(message), QMessageBox::Ok);
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  ExecModalToProgramWindows(box);
}

}  // namespace tovinex
