#include "ExitConfirmation.h"

#include <QEventLoop>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <optional>

#include "ProgramModal.h"
#include "QuestionIcon.h"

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
  GiveQuestionIconToScale(*box);
  return box;
}

namespace {

// One question at a time: the one up, who opened it, and its answer from the
// moment it is given. Whoever asks while it is up joins it: a box over it
// (the error box, the session manager's own wait for leave to ask) may keep
// the opener's loop from returning for a while after the answer.
struct OpenQuestion {
  QPointer<QMessageBox> box;
  bool bySessionEnd = false;
  std::optional<bool> yes;
};

OpenQuestion& Open() {
  static OpenQuestion open;
  return open;
}

void BringForward(QMessageBox& box) {
  box.raise();
  box.activateWindow();
}

// The answer of the question up: at once if it has been given, else once it
// is, in a loop nested in the question's own; No if it goes unanswered.
bool JoinOpenQuestion() {
  OpenQuestion& open = Open();
  BringForward(*open.box);
  if (!open.yes) {
    QEventLoop loop;
    QObject::connect(open.box, &QDialog::finished, &loop, &QEventLoop::quit);
    QObject::connect(open.box, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::DialogExec);
  }
  return open.yes.value_or(false);
}

bool Ask(QWidget* parent, bool bySessionEnd) {
  const std::unique_ptr<QMessageBox> box = CreateExitConfirmation(parent);
  OpenQuestion& open = Open();
  open = {box.get(), bySessionEnd, std::nullopt};
  QObject::connect(box.get(), &QDialog::finished, box.get(),
                   [&open](int result) { open.yes = result == QMessageBox::Yes; });
  KeepAnswerableOverOtherBoxes(*box);
  ExecModalToProgramWindows(*box);
  const bool yes = open.yes.value_or(false);
  open = {};
  return yes;
}

}  // namespace

bool ConfirmExit(QWidget* parent) {
  OpenQuestion& open = Open();
  if (!open.box) return Ask(parent, false);
  // A close asked again while its question is up is the same close, which
  // acts on the answer. A question of the session end acts only if the
  // session goes ahead, so a Yes to it is this close's too.
  if (!open.bySessionEnd) {
    BringForward(*open.box);
    return false;
  }
  return JoinOpenQuestion();
}

bool ConfirmSessionEnd(QWidget* parent) {
  if (!Open().box) return Ask(parent, true);
  // The session manager waits for this answer, so it cannot wait for the
  // question's own loop, further down, to return.
  return JoinOpenQuestion();
}

}  // namespace tovinex
