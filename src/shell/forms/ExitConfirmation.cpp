#include "ExitConfirmation.h"

#include <QEventLoop>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <utility>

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

namespace {

// One question at a time: the one up, and whether the end of the session has
// taken its answer over from the asking that opened it.
struct OpenQuestion {
  QPointer<QMessageBox> box;
  bool takenOver = false;
};

OpenQuestion& Open() {
  static OpenQuestion open;
  return open;
}

void BringForward(QMessageBox& box) {
  box.raise();
  box.activateWindow();
}

}  // namespace

bool ConfirmExit(QWidget* parent) {
  // Asked again while it is up (the tray works behind it), the open question
  // comes to the front and only the first asking gets its answer.
  OpenQuestion& open = Open();
  if (open.box) {
    BringForward(*open.box);
    return false;
  }
  const std::unique_ptr<QMessageBox> box = CreateExitConfirmation(parent);
  open = {box.get(), false};
  const bool yes = ExecModalToProgramWindows(*box) == QMessageBox::Yes;
  return !std::exchange(open.takenOver, false) && yes;
}

bool ConfirmSessionEnd(QWidget* parent) {
  OpenQuestion& open = Open();
  if (!open.box) return ConfirmExit(parent);
  // The session manager waits for this answer, so the question's own loop,
  // further down, cannot return before it; this one ends with the question
  // too, or when the program quits.
  open.takenOver = true;
  BringForward(*open.box);
  int answer = QMessageBox::No;
  QEventLoop loop;
  QObject::connect(open.box, &QDialog::finished, &loop, [&](int result) {
    answer = result;
    loop.quit();
  });
  loop.exec(QEventLoop::DialogExec);
  return answer == QMessageBox::Yes;
}

}  // namespace tovinex
