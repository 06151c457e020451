/*
 * Checks that the text cursor stops blinking after a while without input, blinks again on a key or
 * a click, and gets the desktop's rate back when the timeout object is destroyed. The state is
 * read from the style hints, where a flash time of 0 means no blinking.
 */
#include "CursorBlinkTimeout.h"

#include <QApplication>
#include <QLineEdit>
#include <QStyleHints>
#include <QTest>

namespace tovinex {

class CursorBlinkTimeoutTest : public QObject {
  Q_OBJECT

 private slots:
  void blinkingStopsWhenIdleAndComesBackWithInput();
};

void CursorBlinkTimeoutTest::blinkingStopsWhenIdleAndComesBackWithInput() {
  const int desktops = QGuiApplication::styleHints()->cursorFlashTime();
  // With blinking off on the desktop, stopped and restored would look the same.
  QVERIFY(desktops > 0);
  QLineEdit field;
  {
    const CursorBlinkTimeout timeout(std::chrono::milliseconds(100));
    field.show();
    QVERIFY(QTest::qWaitForWindowExposed(&field));
    QTRY_COMPARE(QGuiApplication::styleHints()->cursorFlashTime(), 0);

    QTest::keyClick(&field, Qt::Key_1);
    QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), desktops);
    QCOMPARE(field.text(), QStringLiteral("1"));  // the key still types
    // Half of the 100 ms wait, so blinking must still be on.
    QTest::qWait(50);
    QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), desktops);  // input restarts the wait
    QTRY_COMPARE(QGuiApplication::styleHints()->cursorFlashTime(), 0);

    QTest::mouseClick(&field, Qt::LeftButton);
    QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), desktops);
    QTRY_COMPARE(QGuiApplication::styleHints()->cursorFlashTime(), 0);
  }
  QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), desktops);  // given back when it goes
}

}  // namespace tovinex

QTEST_MAIN(tovinex::CursorBlinkTimeoutTest)
#include "CursorBlinkTimeoutTest.moc"
