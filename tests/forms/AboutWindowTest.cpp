/*
 * Checks the About window: its text, its flags and size, how it follows the font, and how it
 * hides, comes forward and gives up its place on top. The tests share no window; each builds its
 * own TForm2 and looks at the form and its Memo1 directly. kAboutText is the reference for the
 * text, compared as UTF-8 bytes so that trailing blanks count. Tests that depend on the window
 * being on screen or active wait for that first, since the window system answers later than the
 * call.
 */
#include "Unit2.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <cmath>

#include "WindowActivation.h"

namespace tovinex {

// The About text as UTF-8, lines joined with "\n"; several end with a blank.
constexpr char kAboutText[] =
    "Kvotarium копипастер\n"
    "версия 1.0\n"
    "\n"
    "Эта нехитрая программка предназначена для любителей цитатника \n"
    "Kvotarium и служит простым инструментом для получения свежих цитат.\n"
    "Программа с указанной в настройках периодичностью загружает с \n"
    "цитатника самую свежую цитату и показывает ее при помощи \n"
    "всплывающей подсказки.\n"
    "\n"
    "Подсказку можно просто закрыть (соответствующая иконка [x]) либо \n"
    "кликнуть на любой другой ее области левой кнопкой мыши. При этом \n"
    "последняя цитата скопируется в буфер обмена, а подсказка закроется. \n"
    "После чего вы можете поделиться свежей цитатой с друзьями в аське, \n"
    "IRC, джаббере и т.д.\n"
    "\n"
    "Известные баги:\n"
    "\n"
    "пока не выявлены\n"
    "\n"
    "Распознаваемые тэги:\n"
    "\n"
    "<br> (перевод строки)\n"
    "&quot; = \"\n"
    "&amp; = & \n"
    "&lt; = < \n"
    "&gt; = > \n"
    "&curren; = ¤ \n"
    "&brvbar; = ¦ \n"
    "&sect; = § \n"
    "&copy; = © \n"
    "&ordf; = ? \n"
    "&laquo; = « \n"
    "&reg; = ® \n"
    "&deg; = ° \n"
    "&plusmn; = ± \n"
    "&micro; = µ \n"
    "&para; = ¶ \n"
    "&middot; = · \n"
    "&sup1; = ? \n"
    "&euro; = € \n"
    "\n"
    "Если вам интересна дальнейшая разработка этой утилитки, присылайте \n"
    "свои предложения мне на электронную почту: https://tovinex.github.io/";

// Qt Test runs the private slots as tests in the order declared; a slot ending in _data is no test
// but supplies the rows for the slot it is named after.
class AboutWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void showsTheTextByteForByte();
  void isAFixedDialogOnTop();
  void memoIsReadOnlyOnButtonFace();
  void growsWithTheFontAndShowsEveryLineWhole_data();
  void growsWithTheFontAndShowsEveryLineWhole();
  void closeBoxOnlyHides();
  void showBringsItToTheFront();
  void onTopOnlyWhileTheProgramIsActive();
  void screenReadersReadADialogWithItsText();
};

void AboutWindowTest::showsTheTextByteForByte() {
  TForm2 form;
  // The count catches what the joined text would hide: two lines kept as one entry with a newline
  // inside would join to the same bytes but give 42 entries.
  QCOMPARE(AboutLines().size(), 43);
  QCOMPARE(AboutLines().join(u'\n').toUtf8(), QByteArray(kAboutText));
  QCOMPARE(form.Memo1->toPlainText().toUtf8(), QByteArray(kAboutText));
  QCOMPARE(form.Memo1->document()->blockCount(), 43);
}

void AboutWindowTest::isAFixedDialogOnTop() {
  TForm2 form;
  QCOMPARE(form.windowTitle(), QStringLiteral("О программе"));
  const Qt::WindowFlags flags = form.windowFlags();
  // The mask strips the hints and leaves the window type, so this compares the type alone.
  QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
  QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
  QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
  QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
  QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
  // Equal smallest and largest sizes are what keep the user from resizing the window.
  QCOMPARE(form.minimumSize(), form.maximumSize());
}

void AboutWindowTest::memoIsReadOnlyOnButtonFace() {
  TForm2 form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  // The memo's geometry is relative to the form, so equality with rect() means it starts at 0,0
  // and covers the whole inside.
  QCOMPARE(form.Memo1->geometry(), form.rect());
  QVERIFY(form.Memo1->isReadOnly());
  QCOMPARE(form.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  QVERIFY(form.Memo1->verticalScrollBar()->isVisible());
  QVERIFY(!form.Memo1->horizontalScrollBar()->isVisible());
  const QColor buttonFace = form.palette().color(QPalette::Button);
  QCOMPARE(form.Memo1->palette().color(QPalette::Base), buttonFace);
  QCOMPARE(form.backgroundRole(), QPalette::Button);

  form.Memo1->setFocus();
  // The keys go to the memo itself, so the unchanged text shows that typing is refused and not
  // merely that the focus was elsewhere.
  QTest::keyClicks(form.Memo1, "typed");
  QCOMPARE(form.Memo1->toPlainText().toUtf8(), QByteArray(kAboutText));
}

void AboutWindowTest::growsWithTheFontAndShowsEveryLineWhole_data() {
  QTest::addColumn<int>("pointSize");
  // 0 is no font size here: it tells the test to leave the application's font as it is.
  QTest::newRow("the desktop's font") << 0;
  QTest::newRow("small") << 7;
  QTest::newRow("large") << 16;
}

void AboutWindowTest::growsWithTheFontAndShowsEveryLineWhole() {
  QFETCH(int, pointSize);
  const QFont desktopFont = QApplication::font();
  // A failing QVERIFY returns from the function at once. The guard puts the font back even then,
  // so a size of 16 cannot leak into the tests that follow.
  const auto restoreFont = qScopeGuard([&] { QApplication::setFont(desktopFont); });
  if (pointSize > 0) {
    QFont font = desktopFont;
    font.setPointSize(pointSize);
    QApplication::setFont(font);
  }
  // Built only after the font is set, so that the form takes its measures from that font.
  TForm2 form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  // 400 x 377 for a font of 13-pixel lines, larger for a larger one, and
  // wider still when a line needs it.
  const double scale = std::max(1.0, form.fontMetrics().height() / 13.0);
  // The width has only a lower bound, since a long line may ask for more. A font 26 pixels high
  // gives a scale of 2 and at least 800 pixels; one of 10 pixels still counts as 1, hence 400. The
  // height has to match, give or take a pixel of rounding.
  QVERIFY(form.width() >= std::lround(400 * scale));
  QVERIFY(std::abs(form.height() - std::lround(377 * scale)) <= 1);
  const QTextDocument& text = *form.Memo1->document();
  for (QTextBlock block = text.begin(); block != text.end(); block = block.next()) {
    text.documentLayout()->blockBoundingRect(block);  // lays the block out
    // More than one layout line in a block would mean that the text was wrapped. The block's own
    // text is printed on failure.
    QVERIFY2(block.layout()->lineCount() == 1, qPrintable(block.text()));
  }
}

void AboutWindowTest::closeBoxOnlyHides() {
  // On the heap behind a QPointer: if closing deleted the form, the pointer would turn null and
  // the check after the loop would fail cleanly.
  QPointer<TForm2> form = new TForm2;
  form->Show();
  QVERIFY(QTest::qWaitForWindowExposed(form));
  // The main window may be hidden in the tray: closing the only window
  // shown must not end the program.
  bool programEnded = true;
  // The form closes on the first turn of the loop and the second timer is due at 100 ms. If the
  // close ended the loop, exec would return 0 as well, so the result alone proves nothing;
  // programEnded stays true then, because the second timer never gets to clear it.
  QTimer::singleShot(0, form, [&] { form->close(); });
  QTimer::singleShot(100, qApp, [&] {
    programEnded = false;
    QCoreApplication::exit(0);
  });
  QCOMPARE(QCoreApplication::exec(), 0);
  QVERIFY(!programEnded);
  QVERIFY(form);
  QVERIFY(form->isHidden());

  form->Show();
  QVERIFY(QTest::qWaitForWindowExposed(form));
  QVERIFY(form->isVisible());
  delete form;
}

void AboutWindowTest::showBringsItToTheFront() {
  TForm2 form;
  QWidget main;
  main.show();
  QVERIFY(test::WaitForWindowActive(&main));
  // Show is tried twice: here on a form not yet shown, and later on one that is visible but has
  // lost activation to the other window. The second call has to activate the form, as being
  // visible already is not enough.
  form.Show();
  QVERIFY(test::WaitForWindowActive(&form));

  main.activateWindow();
  QVERIFY(test::WaitForWindowActive(&main));
  form.Show();
  QVERIFY(test::WaitForWindowActive(&form));
  QVERIFY(main.isVisible());
}

// The desktop says when the program stops and starts being the active one.
void AboutWindowTest::onTopOnlyWhileTheProgramIsActive() {
  TForm2 form;
  int hides = 0;
  // Changing flags through QWidget::setWindowFlags hides a window, so Hide events give such a
  // change away. Returning false lets the form still receive each event.
  struct HideCounter : QObject {
    int* hides;
    explicit HideCounter(int* h) : hides(h) {}
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Hide) ++*hides;
      return false;
    }
  } hideCounter(&hides);
  form.installEventFilter(&hideCounter);
  form.Show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  const WId window = form.winId();
  // Gives 1 when the widget and its platform window both have the hint, 0 when neither has, and -1
  // when they disagree, which fails either comparison. It needs the window handle, so it works
  // only after the form has been shown.
  const auto onTop = [&] {
    const bool widget = form.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    const bool platform = form.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
    return widget && platform ? 1 : !widget && !platform ? 0 : -1;
  };
  QCOMPARE(onTop(), 1);

  // Emitted by hand in place of the desktop, so no other program has to take the focus for the
  // test.
  emit qApp->applicationStateChanged(Qt::ApplicationInactive);
  QCOMPARE(onTop(), 0);
  emit qApp->applicationStateChanged(Qt::ApplicationActive);
  QCOMPARE(onTop(), 1);
  // Changed in place: never hidden, the same window.
  QCOMPARE(hides, 0);
  QVERIFY(form.isVisible());
  // A recreated platform window would normally come with another id, so an equal one speaks for a
  // change in place.
  QCOMPARE(form.winId(), window);
  QCOMPARE(form.windowFlags() & Qt::WindowType_Mask, Qt::Dialog);
}

void AboutWindowTest::screenReadersReadADialogWithItsText() {
  TForm2 form;
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&form);
  QCOMPARE(window->role(), QAccessible::Dialog);
  QCOMPARE(window->text(QAccessible::Name), QStringLiteral("О программе"));
  // Checked before child(0) is used, and it makes sure that a reader finds the memo and nothing
  // beside it.
  QCOMPARE(window->childCount(), 1);
  QAccessibleInterface* memo = window->child(0);
  QCOMPARE(memo->object(), form.Memo1);
  QVERIFY(memo->state().readOnly);
  QAccessibleTextInterface* text = memo->textInterface();
  QVERIFY(text);
  QCOMPARE(text->text(0, text->characterCount()).toUtf8(), QByteArray(kAboutText));
}

}  // namespace tovinex

// The moc output is included after this because the class with Q_OBJECT is defined in a .cpp file
// and not in a header.
QTEST_MAIN(tovinex::AboutWindowTest)
#include "AboutWindowTest.moc"
