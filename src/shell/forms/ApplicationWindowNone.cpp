#include <QWidget>
#include <QWindow>

#include "ApplicationWindow.h"

namespace tovinex {

// One window has one name here, and no desktop asks a program to start
// minimised: the main window is the program's entry and is shown at start.
ApplicationWindow::ApplicationWindow(const QString& /*title*/, QWidget& mainForm) : mainForm_(mainForm) {}

ApplicationWindow::~ApplicationWindow() = default;

void ApplicationWindow::Own(QWidget& /*window*/) {}

void ApplicationWindow::Start() { mainForm_.show(); }

}  // namespace tovinex
