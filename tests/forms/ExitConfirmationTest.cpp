#include "ExitConfirmation.h"

#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <optional>

#include "ModalBoxDriver.h"
#include "ProgramModal.h"

namespace tovinex {

class ExitConfirmationTest : public QObject {
  Q_OBJECT

 private slots:
  void asksInTheProgramsWords();
  void keysAnswer_data();
  void keysAnswer();
  void buttonsAnswer_data();
  void buttonsAnswer();
  void closingTheBoxAnswersNo();
  void opensCentredOnTheScreenWithYesFocused();
  void modalToTheProgramsWindowsButNotToTheTray();
  void askedAgainMeanwhileBringsTheOpenQuestionForward();
  void theSessionEndTakesOverTheOpenQuestion_data();
  void theSessionEndTakesOverTheOpenQuestion();
  void anAnswerGivenBeforeTheSessionEndAsksIsTaken_data();
  void anAnswerGivenBeforeTheSessionEndAsksIsTaken();
  void aCloseJoinsTheSessionEndsQuestion();
  void theQuestionStaysAnswerableUnderAnErrorBox();
};

void ExitConfirmationTest::asksInTheProgramsWords() {
  const std::unique_ptr<QMessageBox> box = CreateExitConfirmation(nullptr);
  QCOMPARE(box->windowTitle(), QStringLiteral("Confirm"));
  QCOMPARE(box->icon(), QMessageBox::Question);
  QCOMPARE(box->text(), QStringLiteral("Неужели вы хотите выйти? :("));
  QCOMPARE(box->buttons().size(), 2);
  QAbstractButton* yes = box->button(QMessageBox::Yes);
  QAbstractButton* no = box->button(QMessageBox::No);
  QVERIFY(yes && no);
  QCOMPARE(yes->text(), QStringLiteral("&Yes"));
  QCOMPARE(no->text(), QStringLiteral("&No"));
  QCOMPARE(box->defaultButton(), yes);
  QCOMPARE(box->escapeButton(), no);
  QVERIFY(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

  // Tied to a window, it would be stacked with that window, under the
  // topmost About window.
  QWidget main;
  QCOMPARE(CreateExitConfirmation(&main)->parentWidget(), nullptr);
}

void ExitConfirmationTest::keysAnswer_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<bool>("exits");
  QTest::newRow("Enter") << int(Qt::Key_Return) << true;
  QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << true;
  QTest::newRow("Y") << int(Qt::Key_Y) << true;
  QTest::newRow("Space on the focused Yes") << int(Qt::Key_Space) << true;
  QTest::newRow("N") << int(Qt::Key_N) << false;
  QTest::newRow("Escape") << int(Qt::Key_Escape) << false;
}

void ExitConfirmationTest::keysAnswer() {
  QFETCH(int, key);
  QFETCH(bool, exits);
  // Typed where the keyboard would send it: to the focused button.
  ModalBoxDriver driver([key](QMessageBox& box) { QTest::keyClick(box.focusWidget(), Qt::Key(key)); });
  QCOMPARE(ConfirmExit(nullptr), exits);
  QVERIFY(driver.Acted());
  QVERIFY(!driver.TimedOut());
}

void ExitConfirmationTest::buttonsAnswer_data() {
  QTest::addColumn<int>("button");
  QTest::addColumn<bool>("exits");
  QTest::newRow("Yes") << int(QMessageBox::Yes) << true;
  QTest::newRow("No") << int(QMessageBox::No) << false;
}

void ExitConfirmationTest::buttonsAnswer() {
  QFETCH(int, button);
  QFETCH(bool, exits);
  ModalBoxDriver driver([button](QMessageBox& box) {
    QTest::mouseClick(box.button(QMessageBox::StandardButton(button)), Qt::LeftButton);
  });
  QCOMPARE(ConfirmExit(nullptr), exits);
  QVERIFY(!driver.TimedOut());
}

void ExitConfirmationTest::closingTheBoxAnswersNo() {
  ModalBoxDriver driver([](QMessageBox& box) { box.close(); });
  QCOMPARE(ConfirmExit(nullptr), false);
  QVERIFY(driver.Acted());
  QVERIFY(!driver.TimedOut());
}

void ExitConfirmationTest::opensCentredOnTheScreenWithYesFocused() {
  // A parent in a corner: the box still comes up in the middle of the screen.
  QWidget parent;
  parent.setGeometry(0, 0, 200, 100);
  parent.show();
  QVERIFY(QTest::qWaitForWindowExposed(&parent));
  QRect box;
  QRect screen;
  bool yesFocused = false;
  ModalBoxDriver driver([&](QMessageBox& shown) {
    box = shown.frameGeometry();
    screen = shown.screen()->geometry();
    yesFocused = shown.focusWidget() == shown.button(QMessageBox::Yes);
    shown.button(QMessageBox::No)->click();
  });
  QCOMPARE(ConfirmExit(&parent), false);
  QVERIFY(!driver.TimedOut());
  QVERIFY(yesFocused);
  QVERIFY2((box.center() - screen.center()).manhattanLength() <= 1,
           qPrintable(QStringLiteral("box %1,%2 %3x%4 screen %5x%6")
                          .arg(box.x())
                          .arg(box.y())
                          .arg(box.width())
                          .arg(box.height())
                          .arg(screen.width())
                          .arg(screen.height())));
}

// Stands for the tray icon's window: one the window manager never sees.
class TrayLikeWindow : public QWidget {
 public:
  TrayLikeWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint) {
    connect(button, &QPushButton::clicked, [this] { ++clicks; });
    (new QVBoxLayout(this))->addWidget(button);
  }
  QPushButton* const button = new QPushButton(QStringLiteral("icon"));
  int clicks = 0;
};

void ExitConfirmationTest::modalToTheProgramsWindowsButNotToTheTray() {
  QWidget main;
  auto* field = new QLineEdit(&main);
  auto* trayMenu = new QMenu(&main);  // the tray's menu belongs to the main window
  QWidget about(nullptr, Qt::Dialog);
  TrayLikeWindow tray;
  for (QWidget* window : {&main, &about, static_cast<QWidget*>(&tray)}) {
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
  }
  field->setFocus();
  bool programDisabled = false;
  bool trayEnabled = false;
  bool boxOnTop = false;
  ModalBoxDriver driver([&](QMessageBox& box) {
    boxOnTop = box.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
    programDisabled = !main.isEnabled() && !about.isEnabled() && !field->isEnabled();
    trayEnabled = tray.isEnabled() && trayMenu->isEnabled();
    // Through the window system, where Qt's modality would stop it.
    QTest::mouseClick(tray.windowHandle(), Qt::LeftButton, {}, tray.button->geometry().center());
    box.button(QMessageBox::No)->click();
  });
  QCOMPARE(ConfirmExit(&main), false);
  QVERIFY(!driver.TimedOut());
  QVERIFY(programDisabled);
  QVERIFY(trayEnabled);
  QVERIFY(boxOnTop);
  QCOMPARE(tray.clicks, 1);
  // Afterwards everything as before, the focus where it was.
  QVERIFY(main.isEnabled() && about.isEnabled());
  QCOMPARE(main.focusWidget(), field);
}

void ExitConfirmationTest::askedAgainMeanwhileBringsTheOpenQuestionForward() {
  bool second = true;
  int boxesUp = 0;
  ModalBoxDriver driver([&](QMessageBox& box) {
    second = ConfirmExit(nullptr);
    for (QWidget* window : QApplication::topLevelWidgets())
      if (qobject_cast<QMessageBox*>(window) && window->isVisible()) ++boxesUp;
    box.button(QMessageBox::Yes)->click();
  });
  QCOMPARE(ConfirmExit(nullptr), true);
  QVERIFY(!driver.TimedOut());
  QCOMPARE(second, false);
  QCOMPARE(boxesUp, 1);

  // Once answered, the next asking asks again.
  ModalBoxDriver again([](QMessageBox& box) { box.button(QMessageBox::No)->click(); });
  QCOMPARE(ConfirmExit(nullptr), false);
  QVERIFY(again.Acted());
}

// The session end waits for the question that is up; the answer is the
// session's and the close's that opened the question alike, so that a Yes
// still closes the program if the session end is cancelled.
void ExitConfirmationTest::theSessionEndTakesOverTheOpenQuestion_data() {
  QTest::addColumn<bool>("yes");
  QTest::newRow("Yes") << true;
  QTest::newRow("No") << false;
}

void ExitConfirmationTest::theSessionEndTakesOverTheOpenQuestion() {
  QFETCH(bool, yes);
  bool sessionEnds = !yes;
  int boxesUp = 0;
  ModalBoxDriver driver([&](QMessageBox& box) {
    // Answered only once the session end is waiting.
    QTimer::singleShot(50, &box, [&, question = &box] {
      for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox*>(window) && window->isVisible()) ++boxesUp;
      question->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    sessionEnds = ConfirmSessionEnd(nullptr);
  });
  QCOMPARE(ConfirmExit(nullptr), yes);
  QVERIFY(driver.Acted() && !driver.TimedOut());
  QCOMPARE(sessionEnds, yes);
  QCOMPARE(boxesUp, 1);

  // The next question is its asker's own again.
  ModalBoxDriver again([](QMessageBox& box) { box.button(QMessageBox::No)->click(); });
  QCOMPARE(ConfirmExit(nullptr), false);
  QVERIFY(again.Acted());
}

// Answered while something above the question's own loop held it (as Qt
// waits for the session manager's leave to ask), the question is gone before
// the session end asks; the answer given is the one it gets, at once.
void ExitConfirmationTest::anAnswerGivenBeforeTheSessionEndAsksIsTaken_data() {
  theSessionEndTakesOverTheOpenQuestion_data();
}

void ExitConfirmationTest::anAnswerGivenBeforeTheSessionEndAsksIsTaken() {
  QFETCH(bool, yes);
  std::optional<bool> sessionEnds;
  ModalBoxDriver driver([&](QMessageBox& box) {
    box.button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
    QVERIFY(!box.isVisible());
    // Were it to wait for the question, the watchdog would end the wait.
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, [] {
      for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* question = qobject_cast<QMessageBox*>(window)) question->done(QMessageBox::No);
    });
    watchdog.start(2000);
    sessionEnds = ConfirmSessionEnd(nullptr);
  });
  QCOMPARE(ConfirmExit(nullptr), yes);
  QVERIFY(driver.Acted());
  QCOMPARE(sessionEnds, std::optional(yes));
}

// The session end acts on a Yes only if the session goes ahead; a close
// asked meanwhile takes the same answer and acts on it itself.
void ExitConfirmationTest::aCloseJoinsTheSessionEndsQuestion() {
  bool closes = false;
  ModalBoxDriver driver([&](QMessageBox& box) {
    QTimer::singleShot(50, &box, [question = &box] { question->button(QMessageBox::Yes)->click(); });
    closes = ConfirmExit(nullptr);
  });
  QCOMPARE(ConfirmSessionEnd(nullptr), true);
  QVERIFY(driver.Acted() && !driver.TimedOut());
  QVERIFY(closes);
}

// An error box over the question shuts off the program's windows, but not
// the question, which the session end may be waiting for.
void ExitConfirmationTest::theQuestionStaysAnswerableUnderAnErrorBox() {
  bool questionEnabled = false;
  std::optional<bool> sessionEnds;
  QPointer<QMessageBox> question;
  ModalBoxDriver driver([&](QMessageBox& box) {
    question = &box;
    QMessageBox error(QMessageBox::Critical, QStringLiteral("Kvotarium копипастер"),
                      QStringLiteral("Cannot open clipboard."), QMessageBox::Ok);
    QTimer::singleShot(50, &error, [&] {
      questionEnabled = question->isEnabled();
      QTimer::singleShot(50, question, [&] { question->button(QMessageBox::Yes)->click(); });
      sessionEnds = ConfirmSessionEnd(nullptr);
      error.button(QMessageBox::Ok)->click();
    });
    ExecModalToProgramWindows(error);
  });
  QCOMPARE(ConfirmExit(nullptr), true);
  QVERIFY(driver.Acted() && !driver.TimedOut());
  QVERIFY(questionEnabled);
  QCOMPARE(sessionEnds, std::optional(true));
}

}  // namespace tovinex

QTEST_MAIN(tovinex::ExitConfirmationTest)
#include "ExitConfirmationTest.moc"
