// The settings window as the program's hub: its controls and menus, the first
// activation, the schedule, pausing, copying and the way out.
#include <QAccessible>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>

#include "Cp1251.h"
#include "ModalBoxDriver.h"
#include "PastedText.h"
#include "ScriptedServer.h"
#include "SpinEdit.h"
#include "TApplication.h"
#include "TrayForTests.h"
#include "Unit1.h"
#include "WindowActivation.h"

namespace tovinex {

namespace {

// A file that is missing or can't be opened gives the same empty array as an empty file, so the
// tests compare the result with full, non-empty contents.
QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The site's answer to every request: a page whose first quote is the given
// Windows-1251 mark-up.
ScriptedServer::Reply QuotePage(const std::string& quote) {
  // The quote is set in as it stands, so the caller escapes mark-up characters itself, as init
  // does with &lt;nick&gt;.
  const std::string page =
      "<html>127.0.0.1<div class=\"q\"><div class=\"vote\">+1</div>\n<div>" + quote + "</div></div></html>";
  // The length is counted in bytes from the finished page, so it stays right for whatever quote is
  // given; Windows-1251 takes one byte a letter.
  return {"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(page.size()) + "\r\n\r\n" + page};
}

// The file is cut to nothing before writing, and it is flushed and closed when the function
// returns, so the form can read it at once. A failed QVERIFY leaves only this function: the test
// is marked failed but its caller goes on.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

}  // namespace

// Qt Test runs each private slot as a test of its own, with init before it and cleanup after it,
// and does so again for each row of a slot that has a _data partner. So each run starts with a new
// form, site and directory, and no test may count on what another left behind.
class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void controlsCaptionsAndStates();
  void tabOrder();
  void screenReadersNameEveryControl();
  void menus();
  void firstActivationLoadsChecksAndThenStartsTheTimer();
  void ticksRunChecksAtTheInterval();
  void okAppliesTheClampedIntervalAndHidesTheWindow();
  void okWithTheSameIntervalKeepsTheCount();
  void pauseAndResume();
  void restoreDefaultsTouchesOnlyTheField();
  void enterOnAFocusedButtonClicksIt();
  void randomBoxSwitchesTheNextCheck();
  void balloonClickAndMenuCopyTheQuote();
  void commandsDuringACheckRunInOrderWhenItEnds_data();
  void commandsDuringACheckRunInOrderWhenItEnds();
  void theSettingsStayUsableDuringACheck();
  void aPauseDuringTheFirstCheckComesAfterIt();
  void theFirstIntervalIsTheOneLoaded_data();
  void theFirstIntervalIsTheOneLoaded();
  void okAppliesTheBoundsItself_data();
  void okAppliesTheBoundsItself();
  void exitAnsweredNoChangesNothing();
  void exitAnsweredYesSavesWhatTheControlsShow();
  void aRefusedSaveShowsTheErrorBoxAndKeepsRunning();

 private:
  // Shows the window and waits until its first check has ended.
  void StartAndFirstCheck();
  // After the first check, starts one by "Вручную" whose answer, the new
  // quote "two", the site holds until ReleaseAnswers; faces_ from there on.
  void StartHeldCheck();
  // A command as the user gives it, by the name its control shows.
  void Give(const QString& command);
  // Nothing creates this file but WriteFile or a save by the form. Tests that check for a missing
  // file lean on that to show that nothing was saved.
  QString SettingsFile() const { return dir_->filePath("Tovinex.ini"); }
  // The paths the site was asked for, one per request.
  QByteArrayList Paths() const {
    // A request begins like "GET /random/ HTTP/1.1", so the second piece between spaces is the
    // path. A request without one gives an empty entry, which keeps the count equal to the number
    // of requests.
    QByteArrayList paths;
    for (const auto& request : site_->requests())
      paths << QByteArray::fromStdString(request.bytes).split(' ').value(1);
    return paths;
  }

  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<ScriptedServer> site_;
  std::unique_ptr<TForm1> form_;
  QList<int> faces_;  // every change of the tray's face, in order
};

// The site comes before the form, which needs its port, and the form is not shown yet, so a test
// can still write settings or hold the answers before the first activation.
void MainWindowTest::init() {
  dir_ = std::make_unique<QTemporaryDir>();
  site_ = std::make_unique<ScriptedServer>();
  // Holds two entities, a line break and three Windows-1251 letters, so one quote exercises
  // decoding as well as copying. The same page answers each later request unless a test changes
  // it, which is why a second check finds nothing new.
  site_->AnswerEveryRequest(QuotePage("&lt;nick&gt; one<br>\xE4\xE2\xE0"));  // "два"
  form_ = std::make_unique<TForm1>("127.0.0.1", site_->port(), SettingsFile());
  faces_.clear();
  // Connected once the form is built, so faces_ holds no change made while it was being
  // constructed. The connection ends with the form: a test that replaces form_ records no faces
  // for the new one.
  connect(&form_->CoolTrayIcon1, &CoolTrayIcon::IconIndexChanged, [this](int face) { faces_ << face; });
}

// Taken down in the reverse order of init, so the form is gone before the site it talks to and the
// directory of its settings file.
void MainWindowTest::cleanup() {
  form_.reset();
  site_.reset();
  dir_.reset();
}

// Both waits are needed. Running() is also false before a check has begun, so the second wait
// alone could pass too early. A failed wait returns from this helper only, and the calling test
// continues.
void MainWindowTest::StartAndFirstCheck() {
  form_->show();
  QTRY_VERIFY(!form_->FirstActivation);
  QTRY_VERIFY(!form_->Check.Running());
}

// The first check has already taken the quote from init, so "two" counts as new when it comes.
// Clearing the clipboard and faces_ first means that whatever they hold later was caused by the
// held check or by the commands given during it.
void MainWindowTest::StartHeldCheck() {
  StartAndFirstCheck();
  test::ClearClipboard();
  site_->AnswerEveryRequest(QuotePage("two"));
  site_->HoldAnswers();
  faces_.clear();
  form_->Button1->click();
  // Request one was the first check's. Waiting for the second to reach the site makes sure that
  // the check is really waiting for an answer when the test goes on.
  QTRY_COMPARE(Paths().size(), 2);
  QVERIFY(form_->Check.Running());
}

// The special names are tried first and anything else is looked up in the tray menu by its present
// text. "Выход" is in that menu too, but has to be caught earlier, because it opens a question
// that must be answered.
void MainWindowTest::Give(const QString& command) {
  if (command == "tick") {
    // The signal is raised by hand, so a tick comes exactly when the test wants it and the timer's
    // own count is not involved.
    emit form_->Timer1.Timer();
  } else if (command == "balloon") {
    emit form_->CoolTrayIcon1.BalloonHintClick();
  } else if (command == "Выход") {
    // The driver has to exist before the trigger: the question is modal, and trigger does not
    // return until it has been answered.
    ModalBoxDriver yes([](QMessageBox& box) { QTest::keyClick(box.focusWidget(), Qt::Key_Y); });
    form_->N4->trigger();
    QVERIFY(yes.Acted());
  } else if (command == form_->Button1->text()) {
    form_->Button1->click();
  } else if (command.startsWith("OK ")) {  // with the minutes typed before it
    // "OK 7" loses its first three characters and leaves "7". The text is set without a click in
    // the field, and then the button is clicked.
    form_->SpinEdit1->Editor()->setText(command.sliced(3));
    form_->Button3->click();
  } else {
    // The pause item changes its caption when it takes effect, so "Отключить" is found only while
    // the program is not paused. A list that gives it twice works because the first one is still
    // held.
    const QList<QAction*> items = form_->PopupMenu1->actions();
    const auto item =
        std::find_if(items.begin(), items.end(), [&](QAction* a) { return a->text() == command; });
    // Leaves before the iterator is used if no item has this caption, and names the command in the
    // failure.
    QVERIFY2(item != items.end(), qPrintable(command));
    (*item)->trigger();
  }
}

// The form is never shown here, so these are the values it is built with, before any settings are
// loaded: 5 minutes within 1 to 30, and a timer that is off.
void MainWindowTest::controlsCaptionsAndStates() {
  TForm1& f = *form_;
  QCOMPARE(f.windowTitle(), QStringLiteral("Tovinex"));
  QCOMPARE(f.GroupBox1->title(), QStringLiteral("Настройки"));
  QCOMPARE(f.Label1->text(), QStringLiteral("Периодичность проверки (в минутах)"));
  QCOMPARE(f.Label2->text(), QStringLiteral("Регулярное выражение"));
  QCOMPARE(f.Edit1->text(), QStringLiteral("а?"));
  QVERIFY(!f.Edit1->isEnabled());
  QCOMPARE(f.CheckBox1->text(), QStringLiteral("Запускать при старте системы"));
  QVERIFY(!f.CheckBox1->isEnabled());
  QCOMPARE(f.CheckBox2->text(), QStringLiteral("Случайные цитаты"));
  QVERIFY(f.CheckBox2->isEnabled() && !f.CheckBox2->isChecked());
  QCOMPARE(f.Button2->text(), QStringLiteral("Восстановить умолчания"));
  QCOMPARE(f.Button1->text(), QStringLiteral("Вручную"));
  QCOMPARE(f.Button3->text(), QStringLiteral("OK"));
  QCOMPARE(f.SpinEdit1->Value(), 5);
  QCOMPARE(f.SpinEdit1->MinValue(), 1);
  QCOMPARE(f.SpinEdit1->MaxValue(), 30);
  QVERIFY(!f.Timer1.Enabled());
  QCOMPARE(f.CoolTrayIcon1.IconIndex(), int(IdleImage));
  QCOMPARE(f.CoolTrayIcon1.Hint(), QStringLiteral("Kvotarium copypaster"));
  QVERIFY(f.CoolTrayIcon1.MinimizeToTray());
  // Fixed size, the close box the only caption button.
  QCOMPARE(f.minimumSize(), f.maximumSize());
  QVERIFY(f.windowFlags().testFlag(Qt::WindowCloseButtonHint));
  QVERIFY(!f.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  QVERIFY(!f.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  // No caption is clipped in its place.
  for (QWidget* w : std::initializer_list<QWidget*>{f.Label1, f.Label2, f.CheckBox1, f.CheckBox2, f.Button1,
                                                    f.Button2, f.Button3})
    QVERIFY2(w->width() >= w->sizeHint().width(), qPrintable(w->objectName()));
}

// Only the order of the listed controls is fixed. The focus chain also runs through other widgets,
// such as containers, and those are passed over.
void MainWindowTest::tabOrder() {
  TForm1& f = *form_;
  const QList<QWidget*> expected = {f.SpinEdit1->Editor(), f.Edit1,   f.Button2, f.CheckBox1,
                                    f.CheckBox2,           f.Button3, f.Button1};
  QList<QWidget*> seen;
  QWidget* w = f.SpinEdit1->Editor();
  // The chain is a ring, so the walk ends on coming back to the field it began at. The test stands
  // at the bottom of the loop because the walk starts on that very widget.
  do {
    if (expected.contains(w) && !seen.contains(w)) seen << w;
    w = w->nextInFocusChain();
  } while (w != f.SpinEdit1->Editor());
  QCOMPARE(seen, expected);
}

// What the desktop's accessibility bridge (AT-SPI, or UI Automation on
// Windows) hands a screen reader: each control's role and name, the labels
// naming their fields rather than the group's title.
void MainWindowTest::screenReadersNameEveryControl() {
  // The expected names are read from the labels and buttons themselves, so a changed caption needs
  // no change here; controlsCaptionsAndStates pins the wording.
  TForm1& f = *form_;
  const struct {
    QWidget* control;
    QAccessible::Role role;
    QString name;
  } expected[] = {
      {f.SpinEdit1->Editor(), QAccessible::SpinBox, f.Label1->text()},
      {f.Edit1, QAccessible::EditableText, f.Label2->text()},
      {f.CheckBox1, QAccessible::CheckBox, f.CheckBox1->text()},
      {f.CheckBox2, QAccessible::CheckBox, f.CheckBox2->text()},
      {f.Button2, QAccessible::Button, f.Button2->text()},
      {f.Button3, QAccessible::Button, f.Button3->text()},
      {f.Button1, QAccessible::Button, f.Button1->text()},
  };
  for (const auto& [control, role, name] : expected) {
    // Qt owns and caches the interface, so it must not be deleted here.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    QCOMPARE(accessible->role(), role);
    QCOMPARE(accessible->text(QAccessible::Name), name);
  }
  // The spin box role promises a value with bounds, and these are checked on the inner editor,
  // since that is the widget which gets the focus and which a screen reader asks.
  QAccessibleValueInterface* interval =
      QAccessible::queryAccessibleInterface(f.SpinEdit1->Editor())->valueInterface();
  QCOMPARE(interval->currentValue().toInt(), 5);
  QCOMPARE(interval->minimumValue().toInt(), 1);
  QCOMPARE(interval->maximumValue().toInt(), 30);
}

// Comparing whole action lists fixes the order as well as the contents, so an item added to either
// menu must be added here too. The two "Выход" items are separate actions, and the exit tests use
// one each.
void MainWindowTest::menus() {
  TForm1& f = *form_;
  const QList<QAction*> bar = f.menuBar()->actions();
  QCOMPARE(bar.size(), 2);
  QCOMPARE(bar[0]->menu(), f.N6);
  QCOMPARE(bar[1]->menu(), f.N7);
  QCOMPARE(f.N6->title(), QStringLiteral("Файл"));
  QCOMPARE(f.N6->actions(), (QList<QAction*>{f.N9, f.N10, f.N11}));
  QCOMPARE(f.N9->text(), QStringLiteral("Лог"));
  QVERIFY(!f.N9->isEnabled());
  QVERIFY(f.N10->isSeparator());
  QCOMPARE(f.N11->text(), QStringLiteral("Выход"));
  QCOMPARE(f.N7->title(), QStringLiteral("?"));
  QCOMPARE(f.N7->actions(), (QList<QAction*>{f.N8}));
  QCOMPARE(f.N8->text(), QStringLiteral("О программе"));

  QCOMPARE(f.PopupMenu1->actions(), (QList<QAction*>{f.N1, f.N2, f.N5, f.N3, f.N4}));
  QCOMPARE(f.N1->text(), QStringLiteral("Отключить"));
  QCOMPARE(f.N2->text(), QStringLiteral("Настройки"));
  QCOMPARE(f.N5->text(), QStringLiteral("Скопировать последнюю цитату"));
  QVERIFY(f.N3->isSeparator());
  QCOMPARE(f.N4->text(), QStringLiteral("Выход"));
  QCOMPARE(f.PopupMenu1->defaultAction(), f.N2);
  QCOMPARE(f.CoolTrayIcon1.PopupMenu(), f.PopupMenu1);
}

void MainWindowTest::firstActivationLoadsChecksAndThenStartsTheTimer() {
  // Written before show, because the form reads its settings on the first activation. The values
  // are odd on purpose: 0x0A must be read as hexadecimal 10, and 2, like any number but zero in
  // this test's sense, must tick the box.
  WriteFile(SettingsFile(), "[Tovinex]\r\nInterval=0x0A\r\nrnd=2\r\n");
  form_->show();
  QTRY_VERIFY(form_->Check.Running());
  // The check is already running here, so these lines also prove the order: settings are loaded
  // first, and the first check uses them.
  QCOMPARE(form_->SpinEdit1->Value(), 10);
  QVERIFY(form_->CheckBox2->isChecked());
  QVERIFY(form_->Check.RandomQuotes);
  QCOMPARE(form_->CoolTrayIcon1.IconIndex(), int(BusyImage));
  QVERIFY(!form_->Timer1.Enabled());  // not before the first check has ended

  QTRY_VERIFY(!form_->Check.Running());
  // One request, and for the random page: the loaded rnd value already governed the first check.
  QCOMPARE(Paths(), QByteArrayList{"/random/"});
  QCOMPARE(form_->CoolTrayIcon1.IconIndex(), int(NewQuoteImage));
  // The entities are decoded and the line break is kept as a lone carriage return, while the
  // letters stay in Windows-1251. Conversion for the clipboard comes only with copying.
  QCOMPARE(form_->Check.LastQuote, std::string("<nick> one\r\xE4\xE2\xE0"));
  QVERIFY(form_->Timer1.Enabled());
  QCOMPARE(form_->Timer1.Interval(), 10 * 60000);

  // Later activations neither reload nor check again.
  WriteFile(SettingsFile(), "[Tovinex]\r\nInterval=3\r\n");
  // Called directly to stand for a later activation. The wait gives a check started by mistake
  // time to reach the site, and the file now says 3, so a reload would show in the field.
  form_->FormActivate();
  QTest::qWait(50);
  QCOMPARE(Paths().size(), 1);
  QCOMPARE(form_->SpinEdit1->Value(), 10);
}

// With the scale set before the timer starts, an interval of 2 minutes passes in about 120 ms.
// Three requests are the first check and two ticks; the new page then shows that a tick's answer
// is taken over and not merely fetched.
void MainWindowTest::ticksRunChecksAtTheInterval() {
  form_->Timer1.SetTimeScaleForTesting(1000);  // a minute in 60 ms
  WriteFile(SettingsFile(), "[Tovinex]\r\nInterval=2\r\n");
  StartAndFirstCheck();
  QCOMPARE(Paths().size(), 1);
  QTRY_COMPARE_WITH_TIMEOUT(Paths().size(), 3, 5000);
  site_->AnswerEveryRequest(QuotePage("other"));
  QTRY_COMPARE_WITH_TIMEOUT(form_->Check.LastQuote, std::string("other"), 5000);
}

// The interval ends as 30 * 60000 = 1800000 ms in both CheckInterval and the timer. Here the field
// loses the focus to the button; okAppliesTheBoundsItself covers OK without that.
void MainWindowTest::okAppliesTheClampedIntervalAndHidesTheWindow() {
  StartAndFirstCheck();
  // Focus moves between widgets only in an active window, so the test can't go on before the
  // window system has made it one.
  form_->activateWindow();
  QVERIFY(test::WaitForWindowActive(form_.get()));
  form_->SpinEdit1->Editor()->setFocus();
  form_->SpinEdit1->Editor()->setText("45");
  QTest::mouseClick(form_->Button3, Qt::LeftButton);  // the button takes the focus first
  QCOMPARE(form_->SpinEdit1->Editor()->text(), QStringLiteral("30"));
  QCOMPARE(form_->CheckInterval, 30 * 60000);
  QCOMPARE(form_->Timer1.Interval(), 30 * 60000);
  QVERIFY(form_->isHidden());
  QCOMPARE(Paths().size(), 1);              // OK runs no check
  QVERIFY(!QFile::exists(SettingsFile()));  // and saves nothing
}

// At this scale 300 ms count as 30000 of the minute's 60000, so about 30000 should be left. A
// restarted count would show nearly 60000, well over the limit of 32000.
void MainWindowTest::okWithTheSameIntervalKeepsTheCount() {
  form_->Timer1.SetTimeScaleForTesting(100);  // a minute in 600 ms
  WriteFile(SettingsFile(), "[Tovinex]\r\nInterval=1\r\n");
  StartAndFirstCheck();
  QTest::qWait(300);  // half a minute
  form_->Button3Click();
  QVERIFY2(form_->Timer1.RemainingTime() <= 32000, "the same interval restarted the count");
  form_->SpinEdit1->SetValue(2);
  form_->Button3Click();
  // Two minutes are 120000. Had the elapsed half minute been kept, at most 90000 would be left, so
  // more than 100000 means a fresh count, with 200 ms of real time to spare.
  QVERIFY2(form_->Timer1.RemainingTime() > 100000, "a new interval did not restart the count");
}

// Follows one pause from start to end. The paused state, the timer and the menu caption must
// change together, while the tray face may be changed by a manual check in between.
void MainWindowTest::pauseAndResume() {
  StartAndFirstCheck();
  form_->N1->trigger();
  QVERIFY(form_->Paused);
  QVERIFY(!form_->Timer1.Enabled());
  QCOMPARE(form_->CoolTrayIcon1.IconIndex(), int(FailureImage));
  QCOMPARE(form_->N1->text(), QStringLiteral("Включить"));

  form_->SpinEdit1->SetValue(7);
  form_->Button3Click();  // stored in the timer, which stays off
  QCOMPARE(form_->Timer1.Interval(), 7 * 60000);
  QVERIFY(!form_->Timer1.Enabled());

  form_->Button1Click();  // a manual check still works, and sets the face by its result
  QTRY_VERIFY(!form_->Check.Running());
  QCOMPARE(Paths().size(), 2);
  // The site repeats the quote from the first check, so this one finds nothing new and the face
  // goes to idle although the program is still paused.
  QCOMPARE(form_->CoolTrayIcon1.IconIndex(), int(IdleImage));
  QCOMPARE(form_->N1->text(), QStringLiteral("Включить"));
  QVERIFY(!form_->Timer1.Enabled());

  form_->N1->trigger();
  QVERIFY(!form_->Paused);
  QVERIFY(form_->Timer1.Enabled());
  QCOMPARE(form_->N1->text(), QStringLiteral("Отключить"));
  QCOMPARE(form_->CoolTrayIcon1.IconIndex(), int(IdleImage));
}

// 17 differs from the default of 5, so a timer or file touched by the button would show. The
// restored value counts only once OK is pressed.
void MainWindowTest::restoreDefaultsTouchesOnlyTheField() {
  WriteFile(SettingsFile(), "[Tovinex]\r\nInterval=17\r\n");
  StartAndFirstCheck();
  QCOMPARE(form_->Timer1.Interval(), 17 * 60000);
  form_->Button2->click();
  QCOMPARE(form_->SpinEdit1->Value(), 5);
  QCOMPARE(form_->Timer1.Interval(), 17 * 60000);
  QCOMPARE(ReadFile(SettingsFile()), QByteArray("[Tovinex]\r\nInterval=17\r\n"));
}

// OK comes last because it hides the window. Before it, each button is known by its own effect:
// the field back at 5, then a second request.
void MainWindowTest::enterOnAFocusedButtonClicksIt() {
  StartAndFirstCheck();
  form_->activateWindow();
  QVERIFY(test::WaitForWindowActive(form_.get()));
  // Refused in the interval field, where it clicks nothing either.
  form_->SpinEdit1->Editor()->setText("45");
  QTest::keyClick(form_->SpinEdit1->Editor(), Qt::Key_Return);
  // Three signs that Enter did nothing here: 45 was not bounded to 30, the window was not hidden
  // by OK, and no manual check went out.
  QCOMPARE(form_->SpinEdit1->Editor()->text(), QStringLiteral("45"));
  QVERIFY(form_->isVisible());
  QCOMPARE(Paths().size(), 1);

  QTest::keyClick(form_->Button2, Qt::Key_Return);
  QCOMPARE(form_->SpinEdit1->Value(), 5);
  QTest::keyClick(form_->Button1, Qt::Key_Enter);
  QTRY_COMPARE(Paths().size(), 2);
  QTRY_VERIFY(!form_->Check.Running());
  form_->SpinEdit1->SetValue(7);
  QTest::keyClick(form_->Button3, Qt::Key_Return);
  QCOMPARE(form_->CheckInterval, 7 * 60000);
  QVERIFY(form_->isHidden());
}

// The box takes effect at once, without OK or a restart. The first check ran with the box clear,
// so only the last path tells.
void MainWindowTest::randomBoxSwitchesTheNextCheck() {
  StartAndFirstCheck();
  form_->CheckBox2->click();
  QVERIFY(form_->Check.RandomQuotes);
  form_->Button1->click();
  QTRY_COMPARE(Paths().size(), 2);
  QCOMPARE(Paths().last(), QByteArray("/random/"));
}

void MainWindowTest::balloonClickAndMenuCopyTheQuote() {
  StartAndFirstCheck();
  QCOMPARE(form_->CoolTrayIcon1.IconIndex(), int(NewQuoteImage));
  emit form_->CoolTrayIcon1.BalloonHintClick();
  // The stored carriage return is pasted as a full Windows line end and the letters as Unicode.
  QCOMPARE(test::PastedText(), QStringLiteral("<nick> one\r\nдва"));
  QCOMPARE(form_->CoolTrayIcon1.IconIndex(), int(IdleImage));

  // Clipboard and face are both set back by hand. Without this the menu item could do nothing and
  // the checks below would still pass on what the balloon click left.
  test::ClearClipboard();
  form_->CoolTrayIcon1.SetIconIndex(NewQuoteImage);
  form_->N5->trigger();
  QCOMPARE(test::PastedText(), QStringLiteral("<nick> one\r\nдва"));
  QCOMPARE(form_->CoolTrayIcon1.IconIndex(), int(IdleImage));
  QCOMPARE(form_->Check.LastQuote, std::string("<nick> one\r\xE4\xE2\xE0"));  // unchanged
}

// While the check waits for the site, the commands that touch its state are
// held, each at most once; when it ends they run in the order given. A held
// tick or "Вручную" runs the next check right after, but a tick only while the
// timer still counts the interval it ticked for: a pause or OK with a new
// interval drops it, as it would a window timer's pending tick.
void MainWindowTest::commandsDuringACheckRunInOrderWhenItEnds_data() {
  QTest::addColumn<QStringList>("commands");
  QTest::addColumn<QList<int>>("faces");
  QTest::addColumn<QString>("pauseItem");
  QTest::addColumn<QString>("clipboard");
  QTest::addColumn<bool>("timerOn");
  QTest::addColumn<int>("requests");
  const QString off = QStringLiteral("Отключить"), on = QStringLiteral("Включить");
  const QString copy = QStringLiteral("Скопировать последнюю цитату");
  // The further check gets "two" a second time, which is no longer new, so it ends on the idle
  // face.
  const QList<int> checkedTwice = {BusyImage, NewQuoteImage, BusyImage, IdleImage};
  const QList<int> thenCopied = {BusyImage, NewQuoteImage, IdleImage};
  // Two ticks make 3 requests, not 4: the second finds one already held and adds nothing.
  QTest::newRow("ticks") << QStringList{"tick", "tick"} << checkedTwice << off << "" << true << 3;
  QTest::newRow("Вручную") << QStringList{"Вручную", "Вручную"} << checkedTwice << off << "" << true << 3;
  QTest::newRow("pause") << QStringList{off, off} << QList<int>{BusyImage, NewQuoteImage, FailureImage} << on
                         << "" << false << 2;
  QTest::newRow("copy") << QStringList{copy, copy} << thenCopied << off << "two" << true << 2;
  QTest::newRow("balloon") << QStringList{"balloon"} << thenCopied << off << "two" << true << 2;
  // The tick keeps its place ahead of the pause, so its check runs to the end before the paused
  // face appears. In the next row the pause comes first and the tick is dropped, leaving 2
  // requests.
  QTest::newRow("tick, pause, tick") << QStringList{"tick", off, "tick"}
                                     << QList<int>{BusyImage, NewQuoteImage, BusyImage, IdleImage,
                                                   FailureImage}
                                     << on << "" << false << 3;
  QTest::newRow("pause, tick") << QStringList{off, "tick"}
                               << QList<int>{BusyImage, NewQuoteImage, FailureImage} << on << "" << false
                               << 2;
  // OK is not held but sets the timer at once, so the earlier tick belongs to an interval no
  // longer counted. A tick after OK belongs to the new one and runs, and OK with the unchanged 5
  // drops nothing.
  QTest::newRow("tick, new interval")
      << QStringList{"tick", "OK 7"} << QList<int>{BusyImage, NewQuoteImage} << off << "" << true << 2;
  QTest::newRow("tick, new interval, tick")
      << QStringList{"tick", "OK 7", "tick"} << checkedTwice << off << "" << true << 3;
  QTest::newRow("tick, the same interval")
      << QStringList{"tick", "OK 5"} << checkedTwice << off << "" << true << 3;
  QTest::newRow("copy, tick") << QStringList{copy, "tick"}
                              << QList<int>{BusyImage, NewQuoteImage, IdleImage, BusyImage, IdleImage} << off
                              << "two" << true << 3;
  // Exit is not held either. Whatever was waiting is dropped, and the answer released later
  // changes neither the face nor the clipboard.
  QTest::newRow("then Выход") << QStringList{"tick", off, copy, "balloon", "Выход"} << QList<int>{BusyImage}
                              << off << "" << true << 2;
}

void MainWindowTest::commandsDuringACheckRunInOrderWhenItEnds() {
  QFETCH(QStringList, commands);
  StartHeldCheck();
  for (const QString& command : commands) Give(command);
  // Held: nothing has happened yet.
  QCOMPARE(faces_, QList<int>{BusyImage});
  QCOMPARE(form_->N1->text(), QStringLiteral("Отключить"));
  QCOMPARE(test::PastedText(), QString());
  QVERIFY(form_->Timer1.Enabled());

  site_->ReleaseAnswers();
  // The end of the check is not enough to wait for, since held commands run after it and may start
  // another check.
  QTRY_VERIFY(!form_->Check.Running() && !form_->Held.Holding());
  QTest::qWait(50);  // time for anything still to come
  QTEST(faces_, "faces");
  QTEST(form_->N1->text(), "pauseItem");
  QTEST(test::PastedText(), "clipboard");
  QTEST(form_->Timer1.Enabled(), "timerOn");
  // The cast is needed because QTEST compares only equal types, and the column is declared as int.
  QTEST(static_cast<int>(site_->requests().size()), "requests");
}

// The counterpart of the held commands: field, defaults, random box and OK all act at once, though
// the check is still waiting.
void MainWindowTest::theSettingsStayUsableDuringACheck() {
  StartHeldCheck();
  QLineEdit* field = form_->SpinEdit1->Editor();
  // Selecting first makes the typed digits replace the old value; otherwise they would be added to
  // the 5 in the field.
  field->selectAll();
  QTest::keyClicks(field, "12");
  QCOMPARE(form_->SpinEdit1->Value(), 12);
  form_->Button2->click();
  QCOMPARE(form_->SpinEdit1->Value(), 5);
  form_->CheckBox2->click();
  QVERIFY(form_->Check.RandomQuotes);
  field->selectAll();
  QTest::keyClicks(field, "9");
  form_->Button3->click();
  QCOMPARE(form_->Timer1.Interval(), 9 * 60000);
  QVERIFY(form_->isHidden());
  QVERIFY(form_->Check.Running());
  site_->ReleaseAnswers();
  QTRY_VERIFY(!form_->Check.Running());
  // The check's end must not put back the interval that was in force when it began.
  QCOMPARE(form_->Timer1.Interval(), 9 * 60000);
}

void MainWindowTest::aPauseDuringTheFirstCheckComesAfterIt() {
  // Held before show, so that the first check is sure to be still waiting when the pause is given.
  site_->HoldAnswers();
  form_->show();
  QTRY_COMPARE(Paths().size(), 1);
  form_->N1->trigger();
  QVERIFY(!form_->Paused);
  site_->ReleaseAnswers();
  QTRY_VERIFY(form_->Paused);
  QCOMPARE(faces_, (QList<int>{BusyImage, NewQuoteImage, FailureImage}));
  QCOMPARE(form_->N1->text(), QStringLiteral("Включить"));
  QVERIFY(!form_->Timer1.Enabled());
  // The interval is stored although the pause keeps the timer off, so resuming has a value to
  // count with.
  QCOMPARE(form_->Timer1.Interval(), 5 * 60000);
}

// Nothing done while the first check runs changes the interval it ends with,
// but OK.
void MainWindowTest::theFirstIntervalIsTheOneLoaded_data() {
  // An empty typed value leaves the field alone and an empty button name presses nothing. The file
  // says 10 in every row, so only the last row, with OK, may end with another number.
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("button");
  QTest::addColumn<int>("minutes");
  QTest::newRow("0 typed") << "0"
                           << "" << 10;
  QTest::newRow("45 typed") << "45"
                            << "" << 10;
  QTest::newRow("40000 typed") << "40000"
                               << "" << 10;
  QTest::newRow("defaults restored") << ""
                                     << "Восстановить умолчания" << 10;
  QTest::newRow("7 and OK") << "7"
                            << "OK" << 7;
}

void MainWindowTest::theFirstIntervalIsTheOneLoaded() {
  QFETCH(QString, typed);
  QFETCH(QString, button);
  WriteFile(SettingsFile(), "[Tovinex]\r\nInterval=10\r\n");
  site_->HoldAnswers();
  form_->show();
  // Once the request is out, the settings have been loaded, so what is typed next can't be
  // overwritten by the loading.
  QTRY_COMPARE(Paths().size(), 1);
  if (!typed.isEmpty()) form_->SpinEdit1->Editor()->setText(typed);
  // The button is picked by caption; an empty name matches neither of the two.
  for (QPushButton* b : {form_->Button2, form_->Button3})
    if (b->text() == button) b->click();
  site_->ReleaseAnswers();
  QTRY_VERIFY(!form_->Check.Running());
  QVERIFY(form_->Timer1.Enabled());
  QTEST(form_->Timer1.Interval() / 60000, "minutes");
}

// The field still has the focus: OK bounds what it reads and shows it.
void MainWindowTest::okAppliesTheBoundsItself_data() {
  // Typed is what the field gets, shown is its text after OK, and minutes is what is applied. They
  // differ for letters: "abc" stays in the field while 1 minute, the lower bound, is used.
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("shown");
  QTest::addColumn<int>("minutes");
  QTest::newRow("0") << "0"
                     << "1" << 1;
  QTest::newRow("45") << "45"
                      << "30" << 30;
  QTest::newRow("40000") << "40000"
                         << "30" << 30;
  QTest::newRow("letters stay") << "abc"
                                << "abc" << 1;
}

void MainWindowTest::okAppliesTheBoundsItself() {
  QFETCH(QString, typed);
  StartAndFirstCheck();
  form_->SpinEdit1->Editor()->setText(typed);
  // Called directly and not clicked, so no change of focus can correct the field first.
  form_->Button3Click();
  QTEST(form_->SpinEdit1->Editor()->text(), "shown");
  QTEST(form_->CheckInterval / 60000, "minutes");
  QTEST(form_->Timer1.Interval() / 60000, "minutes");
}

// After No, nothing may have changed: window shown, no Closed signal, timer on, and no settings
// file written.
void MainWindowTest::exitAnsweredNoChangesNothing() {
  StartAndFirstCheck();
  QSignalSpy closed(form_.get(), &TForm1::Closed);
  ModalBoxDriver no([](QMessageBox& box) { QTest::keyClick(box.focusWidget(), Qt::Key_N); });
  form_->N11->trigger();
  QVERIFY(no.Acted());
  QVERIFY(form_->isVisible());
  QCOMPARE(closed.count(), 0);
  QVERIFY(form_->Timer1.Enabled());
  QVERIFY(!QFile::exists(SettingsFile()));
}

void MainWindowTest::exitAnsweredYesSavesWhatTheControlsShow() {
  StartAndFirstCheck();
  form_->SpinEdit1->Editor()->setText("45");  // typed and never confirmed: stored as typed
  form_->CheckBox2->setChecked(true);
  QSignalSpy closed(form_.get(), &TForm1::Closed);
  ModalBoxDriver yes([](QMessageBox& box) { QTest::keyClick(box.focusWidget(), Qt::Key_Y); });
  form_->N4->trigger();
  QVERIFY(yes.Acted());
  QVERIFY(!form_->isVisible());
  QCOMPARE(closed.count(), 1);
  // 45 is over the limit of 30 and is still written, since saving takes the field's text as it is.
  // Autostart is 0, as its box is disabled and clear, and rnd is 1 for the box just ticked.
  QCOMPARE(ReadFile(SettingsFile()), QByteArray("[Tovinex]\r\nInterval=45\r\nAutostart=0\r\nrnd=1\r\n"));
  QVERIFY(!form_->Check.CheckQuote());  // a closing program checks no more
}

void MainWindowTest::aRefusedSaveShowsTheErrorBoxAndKeepsRunning() {
  // The directory "gone" is never made, so the file can't be created there.
  const QString unwritable = dir_->filePath("gone/Tovinex.ini");
  form_ = std::make_unique<TForm1>("127.0.0.1", site_->port(), unwritable);
  StartAndFirstCheck();
  // Yes to the question, then OK to the error box that follows it.
  QString shown, caption;
  QTimer answerer;
  // close() shows the boxes one after the other and each blocks it in an event loop of its own. A
  // timer still fires inside those loops, so it can answer both.
  connect(&answerer, &QTimer::timeout, [&] {
    QMessageBox* box = ModalBoxDriver::ModalBox();
    if (!box) return;
    // The question is known by its Yes button and the error box by having only OK. The error's
    // text is read before the click that dismisses it.
    if (box->button(QMessageBox::Yes)) {
      box->button(QMessageBox::Yes)->click();
    } else if (box->button(QMessageBox::Ok)) {
      shown = box->text();
      caption = box->windowTitle();
      box->button(QMessageBox::Ok)->click();
    }
  });
  answerer.start(10);
  form_->close();
  QTRY_VERIFY(!shown.isEmpty());
  QCOMPARE(shown, "Unable to write to " + QDir::toNativeSeparators(unwritable) + ".");
  QCOMPARE(caption, QStringLiteral("Kvotarium копипастер"));
  QVERIFY(form_->isVisible());
  // Accepted here, while the same call is refused after an exit that went through: a failed save
  // must leave the program fully working.
  QVERIFY(form_->Check.CheckQuote());  // still checking
}

}  // namespace tovinex

// The title must be set before the tests run, as the error box is expected to carry it. The result
// is kept in a variable so that the tray can be stopped while the application still exists; it is
// zero only if no test failed.
int main(int argc, char* argv[]) {
  // A tray for the window to hide in.
  tovinex::test::TrayForTests tray;
  tovinex::TApplication app(argc, argv);
  tray.Start();
  app.SetTitle(QStringLiteral("Kvotarium копипастер"));
  tovinex::MainWindowTest test;
  const int result = QTest::qExec(&test, argc, argv);
  tray.Stop();
  return result;
}

#include "MainWindowTest.moc"
