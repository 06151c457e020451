/*
 * Pins which value QT_QPA_PLATFORM is given, first by a pure function over a table of variables
 * and then by a call that reads and writes the process environment. An empty result means that
 * nothing is chosen. In the table a choice is made only when both displays are named and the user
 * has set no platform.
 */
#include "WindowSystemChoice.h"

#include <QTest>

namespace tovinex {

class WindowSystemChoiceTest : public QObject {
  Q_OBJECT

 private slots:
  void choice_data();
  void choice();
  void choiceIsMadeForTheProcess();
};

void WindowSystemChoiceTest::choice_data() {
  QTest::addColumn<QByteArray>("qtPlatform");
  QTest::addColumn<QByteArray>("waylandDisplay");
  QTest::addColumn<QByteArray>("display");
  QTest::addColumn<QByteArray>("chosen");
  QTest::newRow("Wayland with Xwayland")
      << QByteArray() << QByteArray("wayland-1") << QByteArray(":0") << QByteArray("xcb;wayland");
  QTest::newRow("Wayland alone") << QByteArray() << QByteArray("wayland-1") << QByteArray() << QByteArray();
  QTest::newRow("X11 alone") << QByteArray() << QByteArray() << QByteArray(":0") << QByteArray();
  QTest::newRow("nothing") << QByteArray() << QByteArray() << QByteArray() << QByteArray();
  // A platform the user has named wins even with both displays present; the result is empty, not a
  // copy of the user's value.
  QTest::newRow("the user's wayland")
      << QByteArray("wayland") << QByteArray("wayland-1") << QByteArray(":0") << QByteArray();
  QTest::newRow("the user's offscreen")
      << QByteArray("offscreen") << QByteArray("wayland-1") << QByteArray(":0") << QByteArray();
}

void WindowSystemChoiceTest::choice() {
  QFETCH(QByteArray, qtPlatform);
  QFETCH(QByteArray, waylandDisplay);
  QFETCH(QByteArray, display);
  QFETCH(QByteArray, chosen);
  QCOMPARE(QtPlatformFor(qtPlatform, waylandDisplay, display), chosen);
}

void WindowSystemChoiceTest::choiceIsMadeForTheProcess() {
  const QByteArray kept = qgetenv("QT_QPA_PLATFORM");
  qputenv("WAYLAND_DISPLAY", "wayland-7");
  qputenv("DISPLAY", ":7");
  qunsetenv("QT_QPA_PLATFORM");
  ChooseWindowSystem();
  QCOMPARE(qgetenv("QT_QPA_PLATFORM"), QByteArray("xcb;wayland"));
  // Both displays are still named here, so only the value already set can keep the second call
  // from choosing.
  qputenv("QT_QPA_PLATFORM", "wayland");
  ChooseWindowSystem();
  QCOMPARE(qgetenv("QT_QPA_PLATFORM"), QByteArray("wayland"));
  qputenv("QT_QPA_PLATFORM", kept);
}

}  // namespace tovinex

// No application object is made, so the platform variable can change without Qt loading a platform
// plugin from it.
QTEST_APPLESS_MAIN(tovinex::WindowSystemChoiceTest)
#include "WindowSystemChoiceTest.moc"
