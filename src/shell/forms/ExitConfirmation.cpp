#include "ExitConfirmation.h"

#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include "ProgramModal.h"

namespace tovinex {
namespace {

// A message box centred on its screen rather than over its parent. The box
// takes its final size only as it is shown.
class ScreenCentredMessageBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    QRect frame = frameGeometry();
    frame.moveCenter(screen()->geometry().center());
    move(frame.topLeft());
  }
};

}  // namespace

std::unique_ptr<QMessageBox> CreateExitConfirmation(QWidget* parent) {
  // Not tied to the parent window: a window manager stacks a box tied to the
  // main window under the topmost About window, out of sight. Untied, it
  // stands above every window of the program.
  auto box = std::make_unique<ScreenCentredMessageBox>(QMessageBox::Question, QStringLiteral("Confirm"),
                                                       QStringLiteral("Неужели вы хотите выйти? :("),
                                                       QMessageBox::Yes | QMessageBox::No);
  if (parent) box->setScreen(parent->screen());
  box->button(QMessageBox::Yes)->setText(QStringLiteral("&Yes"));
  box->button(QMessageBox::No)->setText(QStringLiteral("&No"));
  box->setDefaultButton(QMessageBox::Yes);
  box->setEscapeButton(QMessageBox::No);
  box->setWindowFlag(Qt::WindowStaysOnTopHint);
  return box;
}

bool ConfirmExit(QWidget* parent) {
  // One question at a time. Asked again while it is up (the tray works
  // behind it), the open question comes to the front and only the first
  // asking gets its answer.
  static QPointer<QMessageBox> asking;
  if (asking) {
    asking->raise();
    asking->activateWindow();
    return false;
  }
  const std::unique_ptr<QMessageBox> box = CreateExitConfirmation(parent);
  asking = box.get();
  return ExecModalToProgramWindows(*box) == QMessageBox::Yes;
}

}  // namespace tovinex
