#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>

namespace tovinex {

// Stops text cursors blinking after a while without input, as GTK desktops
// do: the focused interval field of a settings window left open would
// otherwise wake the program twice a second for as long as it stays up.
// Any key, click or focus change brings the desktop's blinking back.
class CursorBlinkTimeout : public QObject {
 public:
  // Watches the whole application from construction to destruction.
  explicit CursorBlinkTimeout(std::chrono::milliseconds timeout);
  ~CursorBlinkTimeout() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Stop();

  QTimer idle_;
  const int flashTime_;  // the desktop's own, in milliseconds
  bool stopped_ = false;
};

}  // namespace tovinex
