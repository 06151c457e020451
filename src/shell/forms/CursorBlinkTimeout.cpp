/*
 * A single-shot timer, restarted by input events seen through an application-wide event filter,
 * sets the flash time to 0 when it runs out; the next input puts back the value read at
 * construction.
 */
#include "CursorBlinkTimeout.h"

#include <QApplication>
#include <QEvent>
#include <QStyleHints>

namespace tovinex {

CursorBlinkTimeout::CursorBlinkTimeout(std::chrono::milliseconds timeout)
    : flashTime_(QGuiApplication::styleHints()->cursorFlashTime()) {
  idle_.setSingleShot(true);
  idle_.setInterval(timeout);
  connect(&idle_, &QTimer::timeout, this, &CursorBlinkTimeout::Stop);
  qApp->installEventFilter(this);
  idle_.start();
}

CursorBlinkTimeout::~CursorBlinkTimeout() {
  if (stopped_) QApplication::setCursorFlashTime(flashTime_);
}

bool CursorBlinkTimeout::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::FocusIn:
    case QEvent::InputMethod:
      // Input while the cursor still blinks only restarts the countdown.
      if (stopped_) {
        stopped_ = false;
        QApplication::setCursorFlashTime(flashTime_);
      }
      idle_.start();
      break;
    default:
      break;
  }
  // The base filter returns false, so the event still reaches its receiver.
  return QObject::eventFilter(watched, event);
}

void CursorBlinkTimeout::Stop() {
  stopped_ = true;
  // A flash time of 0 shows a steady cursor; line edits follow the change at once.
  QApplication::setCursorFlashTime(0);
}

}  // namespace tovinex
