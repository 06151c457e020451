/*
 * Checks the number field: how text is read as a number, when it is clamped, how arrows and keys
 * change it, what may be typed, and what screen readers get. init builds a fresh window for each
 * test, with bounds 1 to 30 and the value 5, and cleanup destroys it. Tests put text in either by
 * Type, which goes round the typing filter, or by key events, which go through it, and then
 * compare Shown, Value and the beep count. Reading never clamps; writing, stepping and moving the
 * focus to another control do. Menus and a change of window leave the text alone.
 */
#include "SpinEdit.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <limits>
#include <memory>

#include "WindowActivation.h"

using namespace std::chrono_literals;

namespace tovinex {

// The interval field in a window of its own, beside a button and under a
// menu bar, with its beeps counted.
class SpinEditTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this once before the first test, and init and cleanup around each test and each
  // data row.
  void initTestCase();
  void init();
  void cleanup();

  void readsTextAsNumber_data();
  void readsTextAsNumber();
  void writingClamps_data();
  void writingClamps();
  void leavingForAnotherControlClamps_data();
  void leavingForAnotherControlClamps();
  void tabbingAwayClamps();
  void menuCommandDoesNotClamp();
  void switchingWindowsDoesNotClamp();
  void menuBarByKeyboardDoesNotClamp();
  void stepsStopAtTheBounds_data();
  void stepsStopAtTheBounds();
  void pressingAnArrowButtonFocusesTheField();
  void heldArrowButtonRepeatsAfterTheFirstDelay();
  void releaseOffTheButtonDoesNotStep();
  void repeatsAfter400ThenEvery100Milliseconds();
  void typedCharactersAreFiltered_data();
  void typedCharactersAreFiltered();
  void editingKeys_data();
  void editingKeys();
  void altWithACharacterTypesNothing();
  void keysWithModifiers_data();
  void keysWithModifiers();
  void inputMethodTextIsFiltered();
  void pasteAndCutAreNotFiltered();
  void screenReadersSeeANamedSpinButton();
  void screenReadersReadAndSetTheValue();
  void screenReadersReadAndEditTheText();
  void screenReadersRangesAtTheEnds_data();
  void screenReadersRangesAtTheEnds();

 private:
  // Sets the text directly, so it can hold what the filter would refuse from the keyboard, such as
  // "abc" or "$1F". Neither the filter nor the clamping is expected to touch it.
  void Type(const QString& text) { spin_->Editor()->setText(text); }
  QString Shown() const { return spin_->Editor()->text(); }
  // Asks for the line edit inside the field and not the field itself, because the line edit is the
  // part that holds the focus.
  QAccessibleInterface* Accessible() const { return QAccessible::queryAccessibleInterface(spin_->Editor()); }
  // Key by key, as a keyboard would; any character, not only ASCII.
  void TypeKeys(const QString& keys) {
    // For Latin letters and digits the Qt key code equals the upper-case character's code, so "a"
    // goes out as Key_A. The text sent along keeps the case as given.
    for (const QChar c : keys)
      QTest::sendKeyEvent(QTest::Click, spin_->Editor(), Qt::Key(c.toUpper().unicode()), QString(c), {});
  }

  // Owns the widgets below through Qt's parent links. The raw pointers are valid only from init to
  // cleanup.
  std::unique_ptr<QWidget> window_;
  SpinEdit* spin_ = nullptr;
  QPushButton* button_ = nullptr;
  QMenuBar* menuBar_ = nullptr;
  QMenu* menu_ = nullptr;
  QAction* command_ = nullptr;
  int beeps_ = 0;
};

void SpinEditTest::initTestCase() {
  // A locale whose decimal separator is not "."; the filter must follow it.
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  // The filter tests count on "," passing and "." being refused, so a locale without a comma is
  // reported here and not as odd failures later.
  QCOMPARE(QLocale().decimalPoint(), QStringLiteral(","));
}

void SpinEditTest::init() {
  window_ = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(window_.get());
  menuBar_ = new QMenuBar;
  menu_ = menuBar_->addMenu(QStringLiteral("Файл"));
  command_ = menu_->addAction(QStringLiteral("Выход"));
  layout->setMenuBar(menuBar_);
  spin_ = new SpinEdit;
  // The bounds come before the value because SetValue clamps to them.
  spin_->SetMinValue(1);
  spin_->SetMaxValue(30);
  spin_->SetValue(5);
  spin_->SetBeep([this] { ++beeps_; });
  button_ = new QPushButton(QStringLiteral("OK"));
  // Adding the widgets to the layout gives them to the window, which deletes them later.
  layout->addWidget(spin_);
  layout->addWidget(button_);
  // The test object lives on from test to test, so the count has to start afresh.
  beeps_ = 0;
  window_->show();
  // A widget gets the keyboard focus only in an active window, so activation is waited for before
  // setFocus.
  QVERIFY(test::WaitForWindowActive(window_.get()));
  spin_->setFocus();
  QTRY_VERIFY(spin_->Editor()->hasFocus());
}

// Deletes the whole window with its children, so delays, labels or connections added by a test do
// not reach the next one.
void SpinEditTest::cleanup() { window_.reset(); }

void SpinEditTest::readsTextAsNumber_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("value");
  // Blanks may lead and one sign may follow. "$", "x" and "0x" start a hex number: "$1F" is 1 * 16
  // + 15 = 31. The bounds play no part in reading, so 45 stays 45.
  QTest::newRow("leading blank") << " 12" << 12;
  QTest::newRow("plus sign") << "+7" << 7;
  QTest::newRow("minus sign") << "-3" << -3;
  QTest::newRow("zero") << "0" << 0;
  QTest::newRow("above the maximum") << "45" << 45;
  QTest::newRow("dollar hex") << "$1F" << 31;
  QTest::newRow("x hex") << "x1F" << 31;
  QTest::newRow("X hex, lower-case digit") << "X1f" << 31;
  QTest::newRow("0x hex") << "0x1F" << 31;
  QTest::newRow("0X hex") << "0X1F" << 31;
  // Hex fills all 32 bits, and with all of them set the int is -1. "$1FFFFFFFF" further down needs
  // 33 bits and counts as no number.
  QTest::newRow("hex as a bit pattern") << "$FFFFFFFF" << -1;
  QTest::newRow("signed hex after blanks") << "  -0x1f" << -31;
  QTest::newRow("minus dollar hex") << "-$10" << -16;
  QTest::newRow("largest int") << "2147483647" << std::numeric_limits<int>::max();
  QTest::newRow("smallest int") << "-2147483648" << std::numeric_limits<int>::min();
  // From here on the texts are no numbers, and the value read is the minimum, 1. A valid start
  // does not help: "12 " and "1,5" fail as a whole.
  QTest::newRow("0x without digits") << "0x" << 1;
  QTest::newRow("dollar without digits") << "$" << 1;
  QTest::newRow("sign without digits") << "-" << 1;
  QTest::newRow("empty") << "" << 1;
  QTest::newRow("letters") << "abc" << 1;
  QTest::newRow("hex digit without prefix") << "1F" << 1;
  QTest::newRow("not a hex digit") << "$1G" << 1;
  QTest::newRow("comma decimal") << "1,5" << 1;
  QTest::newRow("point decimal") << "1.5" << 1;
  QTest::newRow("trailing blank") << "12 " << 1;
  QTest::newRow("blank after sign") << "- 5" << 1;
  QTest::newRow("two signs") << "+-1" << 1;
  QTest::newRow("overflow") << "99999999999" << 1;
  // One more than 2147483647, the largest int. It falls back to the minimum and does not wrap to a
  // negative number.
  QTest::newRow("one past the largest int") << "2147483648" << 1;
  QTest::newRow("hex overflow") << "$1FFFFFFFF" << 1;
}

void SpinEditTest::readsTextAsNumber() {
  QFETCH(QString, text);
  QFETCH(int, value);
  Type(text);
  QCOMPARE(spin_->Value(), value);
  // Reading the value must not rewrite the text; the user may still be typing.
  QCOMPARE(Shown(), text);
}

// SetValue forces the number into 1 to 30 before it is shown, so 31 becomes "30" and -5 becomes
// "1". The two ends of int make sure the clamping itself does not overflow.
void SpinEditTest::writingClamps_data() {
  QTest::addColumn<int>("value");
  QTest::addColumn<QString>("shown");
  QTest::newRow("inside") << 17 << "17";
  QTest::newRow("minimum") << 1 << "1";
  QTest::newRow("maximum") << 30 << "30";
  QTest::newRow("zero") << 0 << "1";
  QTest::newRow("negative") << -5 << "1";
  QTest::newRow("above") << 31 << "30";
  QTest::newRow("largest int") << std::numeric_limits<int>::max() << "30";
  QTest::newRow("smallest int") << std::numeric_limits<int>::min() << "1";
}

void SpinEditTest::writingClamps() {
  QFETCH(int, value);
  QFETCH(QString, shown);
  spin_->SetValue(value);
  QCOMPARE(Shown(), shown);
}

// Only a text that reads as a number outside the bounds is replaced: "$1F" is 31 and becomes "30".
// A number inside keeps its spelling, blank included, and text that is no number stays as it is.
void SpinEditTest::leavingForAnotherControlClamps_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("afterwards");
  QTest::newRow("zero") << "0"
                        << "1";
  QTest::newRow("above the maximum") << "45"
                                     << "30";
  QTest::newRow("negative") << "-3"
                            << "1";
  QTest::newRow("hex above the maximum") << "$1F"
                                         << "30";
  QTest::newRow("inside stays as typed") << " 12"
                                         << " 12";
  QTest::newRow("letters stay") << "abc"
                                << "abc";
  QTest::newRow("empty stays") << ""
                               << "";
  QTest::newRow("overflow stays") << "99999999999"
                                  << "99999999999";
}

void SpinEditTest::leavingForAnotherControlClamps() {
  QFETCH(QString, text);
  QFETCH(QString, afterwards);
  Type(text);
  // Starts outside the bounds, so the last check also fails if the button's handler never runs.
  int valueSeenByTheButton = 0;
  connect(button_, &QPushButton::clicked, this, [&] { valueSeenByTheButton = spin_->Value(); });
  // The press moves the focus before the release counts as a click, so the field is clamped by the
  // time the handler reads it. For "abc" the handler sees 1, although the text stays.
  QTest::mouseClick(button_, Qt::LeftButton);
  QVERIFY(button_->hasFocus());
  QCOMPARE(Shown(), afterwards);
  QVERIFY(valueSeenByTheButton >= 1 && valueSeenByTheButton <= 30);
}

void SpinEditTest::tabbingAwayClamps() {
  Type(QStringLiteral("45"));
  // Tab takes another way out of the field than the mouse, and the same clamping has to follow.
  QTest::keyClick(spin_->Editor(), Qt::Key_Tab);
  QVERIFY(button_->hasFocus());
  QCOMPARE(Shown(), QStringLiteral("30"));
}

void SpinEditTest::menuCommandDoesNotClamp() {
  Type(QStringLiteral("45"));
  QSignalSpy triggered(command_, &QAction::triggered);
  // The pointer is on the menu's title when it is clicked, as a hand's is: a
  // menu that opens takes the pointer's place as its start, and closes
  // without triggering on a release too near it. QTest's clicks on a widget
  // do not move the pointer, which Qt 6.8 starts at no place at all, from
  // which no release is far enough.
  const QPoint menuTitle = menuBar_->actionGeometry(menu_->menuAction()).center();
  QTest::mouseMove(menuBar_, menuTitle);
  QTest::mouseClick(menuBar_, Qt::LeftButton, {}, menuTitle);
  QTRY_VERIFY(menu_->isVisible());
  // The pointer then travels down the menu to the item, as a hand's does.
  const QPoint item = menu_->actionGeometry(command_).center();
  // Nine moves, from the top of the menu (step 0) down to the item's middle (step 8, where y * 8 /
  // 8 is y).
  for (int step = 0; step <= 8; ++step) QTest::mouseMove(menu_, QPoint(item.x(), item.y() * step / 8));
  QTest::mouseClick(menu_, Qt::LeftButton, {}, item);
  QTRY_COMPARE(triggered.count(), 1);
  QTRY_VERIFY(!menu_->isVisible());
  QCOMPARE(Shown(), QStringLiteral("45"));
  QCOMPARE(spin_->Value(), 45);
  // The menu has to give the focus back. The click on the button afterwards is a real departure,
  // so the 45 that outlived the menu is clamped to 30 only then.
  QTRY_VERIFY(spin_->Editor()->hasFocus());

  QTest::mouseClick(button_, Qt::LeftButton);
  QCOMPARE(Shown(), QStringLiteral("30"));
}

void SpinEditTest::menuBarByKeyboardDoesNotClamp() {
  Type(QStringLiteral("45"));
  // Alt pressed and released with no key in between moves the focus to the menu bar, and Escape
  // hands it back. The text is checked on both sides of the trip.
  QTest::keyPress(spin_->Editor(), Qt::Key_Alt, Qt::AltModifier);
  QTest::keyRelease(spin_->Editor(), Qt::Key_Alt);
  QTRY_VERIFY(menuBar_->hasFocus());
  QCOMPARE(Shown(), QStringLiteral("45"));
  QTest::keyClick(menuBar_, Qt::Key_Escape);
  QTRY_VERIFY(spin_->Editor()->hasFocus());
  QCOMPARE(Shown(), QStringLiteral("45"));
}

void SpinEditTest::switchingWindowsDoesNotClamp() {
  Type(QStringLiteral("45"));
  QWidget other;
  other.show();
  other.activateWindow();
  QVERIFY(test::WaitForWindowActive(&other));
  // Shows that the field did lose the focus, without which the unchanged 45 would prove nothing.
  QVERIFY(!spin_->Editor()->hasFocus());
  QCOMPARE(Shown(), QStringLiteral("45"));

  // Coming back is checked too: regaining the focus must not clamp the text either.
  window_->activateWindow();
  QVERIFY(test::WaitForWindowActive(window_.get()));
  QTRY_VERIFY(spin_->Editor()->hasFocus());
  QCOMPARE(Shown(), QStringLiteral("45"));
}

void SpinEditTest::stepsStopAtTheBounds_data() {
  QTest::addColumn<bool>("byButton");
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("steps");
  QTest::addColumn<QString>("afterwards");
  struct Case {
    const char* name;
    const char* text;
    int steps;
    const char* afterwards;
  };
  // A positive count steps up, a negative one down. The text is read first, then moved by one and
  // clamped: 45 down gives 44 and so 30, 0 down gives -1 and so 1. "abc" reads as 1 and goes up to
  // 2, and "$A" reads as 10 and goes on in decimal as 11.
  const Case cases[] = {
      {"up by one", "5", 1, "6"},
      {"down by one", "5", -1, "4"},
      {"up to the maximum and no further", "28", 3, "30"},
      {"down to the minimum and no further", "3", -3, "1"},
      {"up from above the maximum", "45", 1, "30"},
      {"down from above the maximum", "45", -1, "30"},
      {"down from zero", "0", -1, "1"},
      {"up from letters, read as the minimum", "abc", 1, "2"},
      {"up from hex", "$A", 1, "11"},
  };
  // Runs the nine cases once by key and once by button, 18 rows, since both ways must give the
  // same result.
  for (const bool byButton : {false, true})
    for (const Case& c : cases)
      QTest::addRow("%s: %s", byButton ? "button" : "key", c.name)
          << byButton << QString(c.text) << c.steps << QString(c.afterwards);
}

void SpinEditTest::stepsStopAtTheBounds() {
  QFETCH(bool, byButton);
  QFETCH(QString, text);
  QFETCH(int, steps);
  QFETCH(QString, afterwards);
  Type(text);
  // The sign of steps picks the key or button, its size the number of presses.
  for (int i = 0; i < std::abs(steps); ++i) {
    if (byButton)
      QTest::mouseClick(steps > 0 ? spin_->UpButton() : spin_->DownButton(), Qt::LeftButton);
    else
      QTest::keyClick(spin_->Editor(), steps > 0 ? Qt::Key_Up : Qt::Key_Down);
  }
  QCOMPARE(Shown(), afterwards);
  // Arrow keys are not typing, so the filter stays silent, and running into a bound makes no sound
  // either.
  QCOMPARE(beeps_, 0);
}

void SpinEditTest::pressingAnArrowButtonFocusesTheField() {
  // Moves the focus away first, since init leaves it in the field.
  button_->setFocus();
  QTRY_VERIFY(button_->hasFocus());
  // The focus is checked while the button is still down: it must move with the press. The step
  // comes with the release, which takes the 5 from init to 6.
  QTest::mousePress(spin_->UpButton(), Qt::LeftButton);
  QVERIFY(spin_->Editor()->hasFocus());
  QTest::mouseRelease(spin_->UpButton(), Qt::LeftButton);
  QCOMPARE(Shown(), QStringLiteral("6"));
}

void SpinEditTest::heldArrowButtonRepeatsAfterTheFirstDelay() {
  // Shorter than the usual delays to keep the test quick, yet 200 and 10 are far enough apart to
  // tell the first wait from the repeats.
  spin_->SetRepeatDelays(200ms, 10ms);
  Type(QStringLiteral("1"));
  QElapsedTimer held;
  held.start();
  QTest::mousePress(spin_->UpButton(), Qt::LeftButton);
  // The press alone changes nothing; the first step waits for the delay or the release.
  QCOMPARE(spin_->Value(), 1);
  QTRY_VERIFY(spin_->Value() > 1);
  // Coarse timers may fire up to 5% early.
  QVERIFY2(held.elapsed() >= 190, qPrintable(QString::number(held.elapsed())));
  // From 1 to 4 takes three steps, so the repeating has to go on after its first one.
  QTRY_VERIFY(spin_->Value() >= 4);
  const int beforeRelease = spin_->Value();
  // The release counts as a click and adds one last step: held up to 4, the field ends at 5.
  QTest::mouseRelease(spin_->UpButton(), Qt::LeftButton);
  QCOMPARE(spin_->Value(), beforeRelease + 1);

  // Held long enough, it stops at the minimum.
  QTest::mousePress(spin_->DownButton(), Qt::LeftButton);
  QTRY_COMPARE(Shown(), QStringLiteral("1"));
  // Room for several more repeats at 10 ms each. They, and the step on release, have to leave the
  // 1 alone.
  QTest::qWait(50);
  QTest::mouseRelease(spin_->DownButton(), Qt::LeftButton);
  QCOMPARE(Shown(), QStringLiteral("1"));
}

void SpinEditTest::releaseOffTheButtonDoesNotStep() {
  QToolButton* up = spin_->UpButton();
  // A point 20 pixels beyond the button's lower right corner, in the button's own coordinates.
  const QPoint outside(up->width() + 20, up->height() + 20);
  QTest::mousePress(up, Qt::LeftButton);
  // The pointer has to leave before the release; a button let go outside its area is not clicked,
  // so the 5 stays.
  QTest::mouseMove(up, outside);
  QTest::mouseRelease(up, Qt::LeftButton, {}, outside);
  QCOMPARE(Shown(), QStringLiteral("5"));
}

void SpinEditTest::repeatsAfter400ThenEvery100Milliseconds() {
  // Looks at the delays a new field starts with. The shorter ones set in another test belonged to
  // that test's own field.
  for (const QToolButton* button : {spin_->UpButton(), spin_->DownButton()}) {
    QVERIFY(button->autoRepeat());
    QCOMPARE(button->autoRepeatDelay(), 400);
    QCOMPARE(button->autoRepeatInterval(), 100);
  }
}

// Digits, both signs and the locale's decimal separator pass. Any other character here is dropped
// with one beep of its own, and the rest still goes in: "a1b" leaves "1" and beeps twice.
void SpinEditTest::typedCharactersAreFiltered_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("shown");
  QTest::addColumn<int>("beeps");
  QTest::newRow("digits") << "0123456789"
                          << "0123456789" << 0;
  QTest::newRow("signs") << "+-"
                         << "+-" << 0;
  QTest::newRow("the locale's decimal separator") << "1,5"
                                                  << "1,5" << 0;
  QTest::newRow("another decimal separator") << "1.5"
                                             << "15" << 1;
  QTest::newRow("letters") << "a1b"
                           << "1" << 2;
  // The field can read hex but does not let it be typed: "$" and "F" are both refused.
  QTest::newRow("hex prefix and digit") << "$1F"
                                        << "1" << 2;
  QTest::newRow("blank") << " 7"
                         << "7" << 1;
  QTest::newRow("Cyrillic") << "йц"
                            << "" << 2;
}

void SpinEditTest::typedCharactersAreFiltered() {
  QFETCH(QString, typed);
  QFETCH(QString, shown);
  QFETCH(int, beeps);
  // Starts empty, as the 5 from init would otherwise stand before the typed text.
  Type(QString());
  TypeKeys(typed);
  QCOMPARE(Shown(), shown);
  QCOMPARE(beeps_, beeps);
}

// Every row starts from "12" with the cursor at the end. Enter is refused with a beep and must not
// reach returnPressed; the other keys work without a sound.
void SpinEditTest::editingKeys_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<QString>("shown");
  QTest::addColumn<int>("beeps");
  QTest::addColumn<int>("returnsPressed");
  QTest::newRow("Enter is refused") << int(Qt::Key_Return) << "12" << 1 << 0;
  QTest::newRow("keypad Enter is refused") << int(Qt::Key_Enter) << "12" << 1 << 0;
  QTest::newRow("Backspace") << int(Qt::Key_Backspace) << "1" << 0 << 0;
  QTest::newRow("Delete after Home") << int(Qt::Key_Delete) << "2" << 0 << 0;
  QTest::newRow("Escape") << int(Qt::Key_Escape) << "12" << 0 << 0;
}

void SpinEditTest::editingKeys() {
  QFETCH(int, key);
  QFETCH(QString, shown);
  QFETCH(int, beeps);
  QFETCH(int, returnsPressed);
  Type(QStringLiteral("12"));
  // Setting the text leaves the cursor at the end, where Delete has nothing to remove. From the
  // start it takes the "1" and leaves "2".
  if (key == Qt::Key_Delete) spin_->Editor()->setCursorPosition(0);
  QSignalSpy returns(spin_->Editor(), &QLineEdit::returnPressed);
  QTest::keyClick(spin_->Editor(), Qt::Key(key));
  QCOMPARE(Shown(), shown);
  QCOMPARE(beeps_, beeps);
  QCOMPARE(returns.count(), returnsPressed);
}

void SpinEditTest::altWithACharacterTypesNothing() {
  Type(QStringLiteral("12"));
  // A plain 5 would pass the filter, so it is Alt that keeps it out here. The question mark would
  // be refused in any case. Only the text is checked, not the beeps.
  QTest::keyClick(spin_->Editor(), Qt::Key_5, Qt::AltModifier);
  QTest::keyClick(spin_->Editor(), Qt::Key_Question, Qt::AltModifier);
  QCOMPARE(Shown(), QStringLiteral("12"));
}

// What a key with modifiers types goes through the filter like any typing;
// a shortcut that types nothing does its work.
void SpinEditTest::keysWithModifiers_data() {
  // The key and its text are separate columns because modifiers change what a key types, as with E
  // giving "€".
  QTest::addColumn<int>("key");
  QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("shown");
  QTest::addColumn<int>("beeps");
  // Some platforms report AltGr as Ctrl and Alt together, so this pair may well type a character
  // and cannot be passed over as a shortcut.
  const Qt::KeyboardModifiers altGr = Qt::ControlModifier | Qt::AltModifier;
  const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
  QTest::newRow("Meta with a letter") << int(Qt::Key_A) << Qt::KeyboardModifiers(Qt::MetaModifier) << "a"
                                      << "12" << 1;
  QTest::newRow("Meta+Shift with a letter") << int(Qt::Key_A) << (Qt::MetaModifier | Qt::ShiftModifier) << "A"
                                            << "12" << 1;
  // A modifier does not decide by itself: the same Meta that goes with a refused "a" lets the
  // digit through, and "12" becomes "127".
  QTest::newRow("Meta with a digit") << int(Qt::Key_7) << Qt::KeyboardModifiers(Qt::MetaModifier) << "7"
                                     << "127" << 0;
  QTest::newRow("Ctrl+Alt with punctuation") << int(Qt::Key_At) << altGr << "@"
                                             << "12" << 1;
  QTest::newRow("Ctrl+Alt with a letter") << int(Qt::Key_E) << altGr << "€"
                                          << "12" << 1;
  QTest::newRow("Ctrl+Alt with the decimal separator") << int(Qt::Key_Comma) << altGr << ","
                                                       << "12," << 0;
  // U+200C is an invisible format character. It would go unnoticed in the text, so it has to be
  // refused with a beep like a visible one.
  QTest::newRow("Ctrl+Shift with a format mark") << int(Qt::Key_unknown) << ctrlShift << "\u200C"
                                                 << "12" << 1;
  QTest::newRow("Ctrl with a keypad sign")
      << int(Qt::Key_Asterisk) << (Qt::ControlModifier | Qt::KeypadModifier) << "*"
      << "12" << 1;
  QTest::newRow("Shift+Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier) << "\r"
                               << "12" << 1;
  // The text of this key is a control character and not something typed, so the key does its
  // editing work: "12" is one word and goes in one stroke.
  QTest::newRow("Ctrl+Backspace deletes a word")
      << int(Qt::Key_Backspace) << Qt::KeyboardModifiers(Qt::ControlModifier) << "\b"
      << "" << 0;
  // Control characters such as \x01 are what Ctrl with a letter brings along. They are no typing,
  // so there is no beep.
  QTest::newRow("Ctrl+A types nothing")
      << int(Qt::Key_A) << Qt::KeyboardModifiers(Qt::ControlModifier) << "\x01"
      << "12" << 0;
  QTest::newRow("Ctrl+Shift with a letter types nothing") << int(Qt::Key_Z) << ctrlShift << "\x1A"
                                                          << "12" << 0;
  QTest::newRow("Ctrl+Left") << int(Qt::Key_Left) << Qt::KeyboardModifiers(Qt::ControlModifier) << ""
                             << "12" << 0;
}

void SpinEditTest::keysWithModifiers() {
  QFETCH(int, key);
  QFETCH(Qt::KeyboardModifiers, modifiers);
  QFETCH(QString, text);
  QFETCH(QString, shown);
  QFETCH(int, beeps);
  Type(QStringLiteral("12"));
  // sendKeyEvent takes the text as given, while keyClick would work it out from the key.
  QTest::sendKeyEvent(QTest::Click, spin_->Editor(), Qt::Key(key), text, modifiers);
  QCOMPARE(Shown(), shown);
  QCOMPARE(beeps_, beeps);
}

void SpinEditTest::inputMethodTextIsFiltered() {
  // With an input method running, typed text arrives as committed strings.
  Type(QString());
  // Each string is judged on arrival: "7" goes in, "x" is refused with the one beep, and "1," goes
  // in whole, which makes "71,".
  for (const QString& committed : {QStringLiteral("7"), QStringLiteral("x"), QStringLiteral("1,")}) {
    QInputMethodEvent event;
    event.setCommitString(committed);
    // sendEvent delivers at once, so the result can be compared without waiting.
    QApplication::sendEvent(spin_->Editor(), &event);
  }
  QCOMPARE(Shown(), QStringLiteral("71,"));
  QCOMPARE(beeps_, 1);
}

void SpinEditTest::pasteAndCutAreNotFiltered() {
  // Holds letters, a blank and a point, each of which the filter would refuse from the keyboard.
  // Pasted, all of it arrives, and it reads as the minimum because it is no number.
  QGuiApplication::clipboard()->setText(QStringLiteral("abc 1.5"));
  Type(QString());
  QTest::keyClick(spin_->Editor(), Qt::Key_V, Qt::ControlModifier);
  QCOMPARE(Shown(), QStringLiteral("abc 1.5"));
  QCOMPARE(spin_->Value(), 1);

  // Emptied first, so that the text found there afterwards can only come from the cut.
  QGuiApplication::clipboard()->clear();
  spin_->Editor()->selectAll();
  QTest::keyClick(spin_->Editor(), Qt::Key_X, Qt::ControlModifier);
  QCOMPARE(Shown(), QString());
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("abc 1.5"));
  QCOMPARE(beeps_, 0);
}

// The line edit holds the focus, so it is what a screen reader announces.
void SpinEditTest::screenReadersSeeANamedSpinButton() {
  auto* label = new QLabel(QStringLiteral("Периодичность проверки (в минутах)"));
  // The buddy is the whole field, yet the name and the label relation have to turn up on the line
  // edit inside it.
  label->setBuddy(spin_);
  window_->layout()->addWidget(label);
  QAccessibleInterface* field = Accessible();
  QVERIFY(field);
  QCOMPARE(field->role(), QAccessible::SpinBox);
  QCOMPARE(field->text(QAccessible::Name), label->text());
  const auto labels = field->relations(QAccessible::Label);
  // Exactly one label: a second relation could make a reader say the name twice.
  QCOMPARE(labels.size(), 1);
  QCOMPARE(labels.front().first->object(), label);
  QVERIFY(field->state().focused);
  QVERIFY(field->state().editable);
  // The field around it is layout only: no second control of that name.
  QAccessibleInterface* layout = QAccessible::queryAccessibleInterface(spin_);
  // Being a plain client with no name, no label and no focus keeps the outer widget from being
  // read as a control.
  QCOMPARE(layout->role(), QAccessible::Client);
  QVERIFY(layout->text(QAccessible::Name).isEmpty());
  QVERIFY(layout->relations(QAccessible::Label).isEmpty());
  QVERIFY(!layout->state().focusable && !layout->state().focused);
  QCOMPARE(QAccessible::queryAccessibleInterface(spin_->UpButton())->text(QAccessible::Name),
           QStringLiteral("Больше"));
  QCOMPARE(QAccessible::queryAccessibleInterface(spin_->DownButton())->text(QAccessible::Name),
           QStringLiteral("Меньше"));
}

void SpinEditTest::screenReadersReadAndSetTheValue() {
  // The same number the rest of the program gets from Value, offered with its bounds and a step of
  // 1.
  QAccessibleValueInterface* value = Accessible()->valueInterface();
  QVERIFY(value);
  QCOMPARE(value->currentValue().toInt(), 5);
  QCOMPARE(value->minimumValue().toInt(), 1);
  QCOMPARE(value->maximumValue().toInt(), 30);
  QCOMPARE(value->minimumStepSize().toInt(), 1);
  // What OK would apply: out of bounds as typed, and the minimum for text
  // that is no number.
  Type(QStringLiteral("45"));
  QCOMPARE(value->currentValue().toInt(), 45);
  Type(QStringLiteral("abc"));
  QCOMPARE(value->currentValue().toInt(), 1);
  // Setting goes through the same clamping as SetValue: 99 becomes 30. The Down key then gives 29,
  // and the text form of the value has to follow.
  value->setCurrentValue(99);
  QCOMPARE(Shown(), QStringLiteral("30"));
  QTest::keyClick(spin_->Editor(), Qt::Key_Down);
  QCOMPARE(Accessible()->text(QAccessible::Value), QStringLiteral("29"));
}

void SpinEditTest::screenReadersReadAndEditTheText() {
  // Both interfaces are fetched once and used to the end, so they have to follow the text as it
  // changes.
  QAccessibleTextInterface* text = Accessible()->textInterface();
  QAccessibleEditableTextInterface* editable = Accessible()->editableTextInterface();
  QVERIFY(text && editable);
  Type(QStringLiteral("12"));
  QCOMPARE(text->characterCount(), 2);
  QCOMPARE(text->text(0, 2), QStringLiteral("12"));
  QCOMPARE(text->cursorPosition(), 2);
  // The first 0 is the number of the selection, not an offset. The range is half open: 0 to 1
  // selects just the "1".
  text->setSelection(0, 0, 1);
  // Set to -1, which no real selection gives, so that a call that fills in nothing is noticed.
  int start = -1, end = -1;
  text->selection(0, &start, &end);
  QCOMPARE(std::pair(start, end), std::pair(0, 1));
  QCOMPARE(text->selectionCount(), 1);
  text->removeSelection(0);
  QCOMPARE(text->selectionCount(), 0);
  // Each character's box lies in the field, left to right, and the text's
  // ends map back to its first and last offsets; the pixels in between
  // depend on the platform's font rounding.
  const QRect first = text->characterRect(0), second = text->characterRect(1);
  QVERIFY(first.isValid() && second.isValid());
  QVERIFY(second.left() >= first.right());
  for (const QRect& box : {first, second})
    QVERIFY(spin_->Editor()->rect().contains(spin_->Editor()->mapFromGlobal(box.center())));
  // One character's width left of the first box is before the text and gives offset 0; the same
  // distance right of the second gives 2, the offset after the last character.
  QCOMPARE(text->offsetAtPoint(first.center() - QPoint(first.width(), 0)), 0);
  QCOMPARE(text->offsetAtPoint(second.center() + QPoint(second.width(), 0)), 2);
  // "12" becomes "102" with a 0 put in at offset 1, and "02" once the range 0 to 1 is deleted.
  // Replacing both characters leaves "7".
  editable->insertText(1, QStringLiteral("0"));
  editable->deleteText(0, 1);
  QCOMPARE(Shown(), QStringLiteral("02"));
  editable->replaceText(0, 2, QStringLiteral("7"));
  QCOMPARE(spin_->Value(), 7);
}

// The accessibility bus passes its offsets through as they come, and -1
// means the end of the text.
void SpinEditTest::screenReadersRangesAtTheEnds_data() {
  // Each range is tried on a fresh "12345" by reading, deleting and replacing with "x". The start
  // counts and the end does not: 1 to 3 reads "23", deletes to "145" and replaces to "1x45".
  QTest::addColumn<int>("start");
  QTest::addColumn<int>("end");
  QTest::addColumn<QString>("read");
  QTest::addColumn<QString>("afterDelete");
  QTest::addColumn<QString>("afterReplace");
  QTest::newRow("inside") << 1 << 3 << "23"
                          << "145"
                          << "1x45";
  QTest::newRow("to the end by -1") << 3 << -1 << "45"
                                    << "123"
                                    << "123x";
  QTest::newRow("all by 0 and -1") << 0 << -1 << "12345"
                                   << ""
                                   << "x";
  // -1 stands for 5 here, so the range is empty and lies at the end: there is nothing to read or
  // delete, and replacing appends.
  QTest::newRow("at the end by -1") << -1 << -1 << ""
                                    << "12345"
                                    << "12345x";
  // An end beyond the text is cut back to 5, so 2 to 99 means 2 to 5.
  QTest::newRow("end past the text") << 2 << 99 << "345"
                                     << "12"
                                     << "12x";
  // An empty range is still a place, so replacing it inserts the "x" there.
  QTest::newRow("empty") << 2 << 2 << ""
                         << "12345"
                         << "12x345";
  // Unlike the empty range, a reversed one is refused outright and not even the "x" goes in. The
  // same holds for a start of -2, which is not read as an end mark, and for a start of 6, one past
  // the last offset.
  QTest::newRow("end before start") << 3 << 1 << ""
                                    << "12345"
                                    << "12345";
  QTest::newRow("start before the text") << -2 << 2 << ""
                                         << "12345"
                                         << "12345";
  QTest::newRow("start past the text") << 6 << 7 << ""
                                       << "12345"
                                       << "12345";
}

void SpinEditTest::screenReadersRangesAtTheEnds() {
  QFETCH(int, start);
  QFETCH(int, end);
  QFETCH(QString, read);
  QFETCH(QString, afterDelete);
  QFETCH(QString, afterReplace);
  Type(QStringLiteral("12345"));
  QCOMPARE(Accessible()->textInterface()->text(start, end), read);
  Accessible()->editableTextInterface()->deleteText(start, end);
  QCOMPARE(Shown(), afterDelete);
  // The deletion has changed the text, so it is set anew before the replacement.
  Type(QStringLiteral("12345"));
  Accessible()->editableTextInterface()->replaceText(start, end, QStringLiteral("x"));
  QCOMPARE(Shown(), afterReplace);
}

}  // namespace tovinex

QTEST_MAIN(tovinex::SpinEditTest)
#include "SpinEditTest.moc"
