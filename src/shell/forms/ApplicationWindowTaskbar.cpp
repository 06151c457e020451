#include <windows.h>

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "ApplicationWindow.h"

namespace tovinex {
namespace {

// The show command of a shortcut set to run minimised, or of any other
// start that asks for a minimised window.
bool StartedMinimized() {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  GetStartupInfoW(&startup);
  if (!(startup.dwFlags & STARTF_USESHOWWINDOW)) return false;
  switch (startup.wShowWindow) {
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
      return true;
    default:
      return false;
  }
}

// A window without size in the middle of the screen: the shell gives an
// unowned window a taskbar button, and the windows it owns get none. Its
// system menu and minimise box are what the taskbar button offers.
class TaskbarWindow : public QWindow {
 public:
  TaskbarWindow(const QString& title, QWidget& mainForm, ApplicationWindow& application)
      : mainForm_(mainForm), application_(application) {
    setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
    setTitle(title);
    // Shown with the main window, which takes the activation.
    setProperty("_q_showWithoutActivating", true);
    // Qt gives a window no smaller than its default size.
    SetWindowPos(reinterpret_cast<HWND>(winId()), nullptr, GetSystemMetrics(SM_CXSCREEN) / 2,
                 GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE);
  }

  // Before the window's own platform window is shown, which must be owned
  // by then: the shell decides on a button as a window is shown.
  void Own(QWidget& window) { window.installEventFilter(this); }

  // Not activated, but minimised all the same.
  void ShowMinimized() {
    setProperty("_q_showWithoutActivating", false);
    showMinimized();
    setProperty("_q_showWithoutActivating", true);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* window = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::WindowActivate) {
      lastActive_ = window;
    } else if (event->type() == QEvent::Show && window->windowHandle()) {
      window->windowHandle()->setTransientParent(this);
      // The button comes with the main window, restored if the program was
      // minimised.
      if (window == &mainForm_) {
        setWindowStates(Qt::WindowNoState);
        show();
      }
    } else if (event->type() == QEvent::Hide && window == &mainForm_) {
      hide();
    }
    return false;
  }

  bool event(QEvent* event) override {
    switch (event->type()) {
      case QEvent::FocusIn:
        // Chosen on the taskbar or in the task switcher: the program's
        // windows come to the front, and the one last active takes over.
        if (mainForm_.isVisible()) {
          QWidget* target = lastActive_ && lastActive_->isVisible() ? lastActive_.data() : &mainForm_;
          mainForm_.raise();
          target->raise();
          target->activateWindow();
        }
        break;
      case QEvent::Close:
        // The taskbar button's Close asks the main window, with its question.
        event->ignore();
        QTimer::singleShot(0, &mainForm_, [form = &mainForm_] { form->close(); });
        return true;
      case QEvent::WindowStateChange:
        // Minimised, Windows has hidden the windows it owns; into the tray
        // they go from the event loop. A main window never shown, at a
        // minimised start, takes the button with it all the same.
        if (windowStates() & Qt::WindowMinimized) {
          QTimer::singleShot(0, this, [this] {
            if (!(windowStates() & Qt::WindowMinimized)) return;
            emit application_.Minimized();
            if (mainForm_.isHidden()) hide();
          });
        }
        break;
      default:
        break;
    }
    return QWindow::event(event);
  }

 private:
  QWidget& mainForm_;
  ApplicationWindow& application_;
  QPointer<QWidget> lastActive_;
};

}  // namespace

ApplicationWindow::ApplicationWindow(const QString& title, QWidget& mainForm)
    : mainForm_(mainForm), window_(std::make_unique<TaskbarWindow>(title, mainForm, *this)) {
  Own(mainForm);
}

ApplicationWindow::~ApplicationWindow() = default;

void ApplicationWindow::Own(QWidget& window) { static_cast<TaskbarWindow&>(*window_).Own(window); }

void ApplicationWindow::Start() {
  // Minimised as the first window the program shows: Windows applies a
  // minimised start's show command to that one, whatever it asks for.
  if (StartedMinimized())
    static_cast<TaskbarWindow&>(*window_).ShowMinimized();
  else
    mainForm_.show();
}

}  // namespace tovinex
