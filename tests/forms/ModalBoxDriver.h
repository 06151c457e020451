#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <functional>

namespace tovinex {

// Acts once on the modal message box as soon as it is up, from inside the
// box's own event loop, so that a test can answer a box that blocks in
// exec(). A box still open after five seconds is closed and counted as a
// time-out, so a box that ignores the test cannot hang it.
class ModalBoxDriver : public QObject {
 public:
  explicit ModalBoxDriver(std::function<void(QMessageBox&)> act) : act_(std::move(act)) {
    connect(&poll_, &QTimer::timeout, this, &ModalBoxDriver::Poll);
    poll_.start(10);
    watchdog_.setSingleShot(true);
    connect(&watchdog_, &QTimer::timeout, this, &ModalBoxDriver::Expire);
    watchdog_.start(5000);
  }

  bool Acted() const { return acted_; }
  bool TimedOut() const { return timedOut_; }

  // The message box up that takes input: of boxes over boxes, the last one.
  static QMessageBox* ModalBox() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(window);
      if (box && box->isVisible() && box->isEnabled()) return box;
    }
    return nullptr;
  }

 private:
  void Poll() {
    if (QMessageBox* box = ModalBox()) {
      poll_.stop();
      acted_ = true;
      act_(*box);
    }
  }

  void Expire() {
    poll_.stop();
    if (QMessageBox* box = ModalBox()) {
      timedOut_ = true;
      box->done(-1);
    }
  }

  std::function<void(QMessageBox&)> act_;
  QTimer poll_;
  QTimer watchdog_;
  bool acted_ = false;
  bool timedOut_ = false;
};

}  // namespace tovinex
