#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QWidget;
class QWindow;

namespace tovinex {

// What stands for the program on the taskbar and in the task switcher. On
// Windows that is a window of its own, never seen, which carries the
// application's title and the taskbar button and owns the main window and the
// windows given to Own, while the main window's title bar shows its own
// caption; it comes and goes with the main window and hands its activation
// on to it. Elsewhere a window has one name: the main window is its own entry,
// and nothing is added.
class ApplicationWindow : public QObject {
  Q_OBJECT

 public:
  ApplicationWindow(const QString& title, QWidget& mainForm);
  ~ApplicationWindow() override;

  // A window of the program without an entry of its own.
  void Own(QWidget& window);

  // Shows the main window, unless the system asked for the program to start
  // minimised: then the application is minimised, the main window unshown.
  void Start();

 signals:
  // The application as a whole was minimised, from its taskbar button or at
  // a minimised start.
  void Minimized();

 private:
  QWidget& mainForm_;
  std::unique_ptr<QWindow> window_;  // none where the main window is its own entry
};

}  // namespace tovinex
