/*
 * Checks what becomes of an exception that leaves an event handler: an error box with the right
 * words, after which the program carries on. A handler is started by a timer and throws, a
 * ModalBoxDriver finds the box and passes it to ReadAndClose, and the test compares the copy that
 * this leaves behind. The wording rule is tested apart, on ErrorBoxText alone. main builds a
 * TApplication instead of using QTEST_MAIN, since the boxes and their title depend on it.
 */
#include "TApplication.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <stdexcept>

#include "ModalBoxDriver.h"

namespace tovinex {
namespace {

// The message ends in a letter, so the box is expected to show it with a period added.
[[noreturn]] void FailToSave() { throw std::runtime_error("Unable to write to /home/user/Tovinex.ini"); }
// An int carries no message, which is why "Unknown error." is expected for it.
[[noreturn]] void ThrowSomethingElse() { throw 42; }

// What the error box showed, read while it was up; then it is closed with OK.
struct ErrorBox {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
  // True also when no other window is visible, so a test that relies on it has to show a window
  // first.
  bool otherWindowsDisabled = false;
};

// Copies what is needed before clicking, because the click ends the box. It has to run while the
// box is up, for only then are the other windows shut off.
ErrorBox ReadAndClose(QMessageBox& box) {
  const QWidgetList windows = QApplication::topLevelWidgets();
  ErrorBox seen{box.windowTitle(),
                box.text(),
                box.icon(),
                {},
                std::none_of(windows.begin(), windows.end(),
                             [&](QWidget* w) { return w != &box && w->isVisible() && w->isEnabled(); })};
  for (const QAbstractButton* button : box.buttons()) seen.buttons << button->text();
  box.button(QMessageBox::Ok)->click();
  return seen;
}

}  // namespace

class ApplicationTest : public QObject {
  Q_OBJECT

 private slots:
  void errorBoxText_data();
  void errorBoxText();
  void errorLeavingAHandlerIsShownAndTheProgramGoesOn();
  void anyThrownValueIsShown();
};

// The rows fit one rule: a period is added when the last character's code is above that of "."
// (46). So "/" (47), ":" (58), digits and letters get one, while "-" (45), "," (44), ")" (41) and
// a blank (32) do not. An empty message stays empty.
void ApplicationTest::errorBoxText_data() {
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("shown");
  QTest::newRow("letter") << "Cannot open clipboard"
                          << "Cannot open clipboard.";
  QTest::newRow("digit") << "Error 42"
                         << "Error 42.";
  QTest::newRow("path") << "Unable to write to /home/u/Tovinex.ini"
                        << "Unable to write to /home/u/Tovinex.ini.";
  QTest::newRow("slash, just after the period") << "dir/"
                                                << "dir/.";
  QTest::newRow("colon") << "Reason:"
                         << "Reason:.";
  QTest::newRow("question mark") << "Why?"
                                 << "Why?.";
  QTest::newRow("Cyrillic letter") << "Ошибка"
                                   << "Ошибка.";
  QTest::newRow("period") << "Done."
                          << "Done.";
  QTest::newRow("exclamation mark") << "Stop!"
                                    << "Stop!";
  QTest::newRow("closing parenthesis") << "(none)"
                                       << "(none)";
  QTest::newRow("hyphen, just before the period") << "a-"
                                                  << "a-";
  QTest::newRow("comma") << "a,"
                         << "a,";
  QTest::newRow("blank") << "a "
                         << "a ";
  QTest::newRow("empty") << ""
                         << "";
}

void ApplicationTest::errorBoxText() {
  QFETCH(QString, message);
  QFETCH(QString, shown);
  QCOMPARE(ErrorBoxText(message), shown);
}

void ApplicationTest::errorLeavingAHandlerIsShownAndTheProgramGoesOn() {
  QWidget programWindow;
  programWindow.show();
  QVERIFY(QTest::qWaitForWindowExposed(&programWindow));
  ErrorBox seen;
  // Has to exist before the throw, since the box then blocks in a loop of its own and only the
  // driver's timer can reach it.
  ModalBoxDriver driver([&](QMessageBox& box) { seen = ReadAndClose(box); });
  bool restOfTheHandlerRan = false;
  // Run from a timer, the exception leaves a handler called by the event loop; thrown here
  // directly, it would leave the test function instead.
  QTimer::singleShot(0, this, [&] {
    FailToSave();
    restOfTheHandlerRan = true;
  });
  QTRY_VERIFY(driver.Acted());
  // Acted turns true just before the action runs, so the end of the box is waited for separately.
  QTRY_VERIFY(!ModalBoxDriver::ModalBox());
  QVERIFY(!driver.TimedOut());
  QVERIFY(!restOfTheHandlerRan);
  QCOMPARE(seen.title, QStringLiteral("Kvotarium копипастер"));
  QCOMPARE(seen.text, QStringLiteral("Unable to write to /home/user/Tovinex.ini."));
  QCOMPARE(seen.icon, QMessageBox::Critical);
  QCOMPARE(seen.buttons, QStringList{QStringLiteral("OK")});
  QVERIFY(seen.otherWindowsDisabled);
  QVERIFY(programWindow.isEnabled());

  // A second handler proves that the event loop survived the exception.
  bool nextTickHandled = false;
  QTimer::singleShot(0, this, [&] { nextTickHandled = true; });
  QTRY_VERIFY(nextTickHandled);
}

void ApplicationTest::anyThrownValueIsShown() {
  ErrorBox seen;
  ModalBoxDriver driver([&](QMessageBox& box) { seen = ReadAndClose(box); });
  QTimer::singleShot(0, this, [] { ThrowSomethingElse(); });
  QTRY_VERIFY(driver.Acted());
  QVERIFY(!driver.TimedOut());
  QCOMPARE(seen.text, QStringLiteral("Unknown error."));
  QCOMPARE(seen.icon, QMessageBox::Critical);
}

}  // namespace tovinex

int main(int argc, char** argv) {
  tovinex::TApplication app(argc, argv);
  // The error box's title is compared with this text.
  app.SetTitle(QStringLiteral("Kvotarium копипастер"));
  tovinex::ApplicationTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "ApplicationTest.moc"
