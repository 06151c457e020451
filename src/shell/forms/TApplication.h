#pragma once

#include <QApplication>
#include <QString>

namespace tovinex {

// The error box's text: the message with a "." added when its last character
// sorts after ".", so that a sentence ending in a letter or digit is closed
// and one ending in ".", "!" or ")" is left alone.
QString ErrorBoxText(const QString& message);

// The application object. An exception that leaves an event handler ends up
// here: it is shown in the error box and the program goes on. Messages of
// std::exception are read as UTF-8.
class TApplication : public QApplication {
  Q_OBJECT

 public:
  TApplication(int& argc, char** argv);

  // The caption of the error box.
  const QString& Title() const { return title_; }
  void SetTitle(const QString& title) { title_ = title; }

  bool notify(QObject* receiver, QEvent* event) override;

  // The error box: modal to the program's windows, above them all, Title()
  // as caption, the stop icon and one OK button.
  void ShowException(const QString& message);

 private:
  QString title_;
};

}  // namespace tovinex
