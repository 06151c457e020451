/*
 * Checks when the menu attached by AttachTrayMenu opens after the icon's activated signal, and
 * that it stays open in the foreground. Each test starts with an active window and then sets the
 * focus state: a deactivation queued but not processed, one that never comes, or no focused
 * window. Reading isVisible() right after the emit tells an immediate opening from a delayed one.
 */
#include <windows.h>

#include <qpa/qwindowsysteminterface.h>
#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWidget>
#include <memory>

#include "TrayMenu.h"
#include "WindowActivation.h"

namespace tovinex {

// The tray's right click as it reaches the program from the shell, which
// has taken the foreground: the active window's deactivation may still wait
// in Qt's queue of window system events, with the window still focused.
class TrayMenuAfterDeactivationTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void aRightClickAheadOfTheDeactivationOpensAMenuThatStays();
  void aRightClickWhoseDeactivationNeverComesOpensTheMenuAfterAWhile();
  void aRightClickWithNoWindowActiveOpensTheMenuAtOnce();
  void otherClicksOpenNothing();

 private:
  HWND MenuWindow() { return reinterpret_cast<HWND>(menu_->winId()); }

  std::unique_ptr<QSystemTrayIcon> icon_;
  std::unique_ptr<QMenu> menu_;
  std::unique_ptr<QWidget> window_;
};

void TrayMenuAfterDeactivationTest::init() {
  // Replaces the previous test's objects, icon first, so an old icon never outlives the menu
  // attached to it. The icon is never shown; the tests emit its signal themselves.
  icon_ = std::make_unique<QSystemTrayIcon>();
  menu_ = std::make_unique<QMenu>();
  menu_->addAction(QStringLiteral("Скопировать последнюю цитату"));
  AttachTrayMenu(*icon_, menu_.get());
  window_ = std::make_unique<QWidget>();
  window_->show();
  window_->activateWindow();
  QVERIFY(test::WaitForWindowActive(window_.get()));
}

void TrayMenuAfterDeactivationTest::cleanup() {
  menu_->hide();
  window_.reset();
}

void TrayMenuAfterDeactivationTest::aRightClickAheadOfTheDeactivationOpensAMenuThatStays() {
  QWindowSystemInterface::handleFocusWindowChanged(nullptr, Qt::ActiveWindowFocusReason);
  // The deactivation is only queued: Qt still names the window as focused, which is the state the
  // click must meet.
  QCOMPARE(QGuiApplication::focusWindow(), window_->windowHandle());
  emit icon_->activated(QSystemTrayIcon::Context);

  QTRY_VERIFY(menu_->isVisible());
  QTRY_COMPARE(GetForegroundWindow(), MenuWindow());
  // Long past the deactivation's turn in the event loop.
  QTest::qWait(300);
  // Checked again, as a menu that opened and was then closed by the late deactivation would have
  // passed the checks above.
  QVERIFY(menu_->isVisible());
  QCOMPARE(GetForegroundWindow(), MenuWindow());
}

void TrayMenuAfterDeactivationTest::aRightClickWhoseDeactivationNeverComesOpensTheMenuAfterAWhile() {
  emit icon_->activated(QSystemTrayIcon::Context);
  QVERIFY(!menu_->isVisible());
  QTRY_VERIFY(menu_->isVisible());
  QTRY_COMPARE(GetForegroundWindow(), MenuWindow());
}

void TrayMenuAfterDeactivationTest::aRightClickWithNoWindowActiveOpensTheMenuAtOnce() {
  window_->hide();
  QTRY_COMPARE(QGuiApplication::focusWindow(), nullptr);
  emit icon_->activated(QSystemTrayIcon::Context);
  // No retrying: with no deactivation to wait for, the menu must be open before the emit returns.
  QVERIFY(menu_->isVisible());
  QTRY_COMPARE(GetForegroundWindow(), MenuWindow());
}

void TrayMenuAfterDeactivationTest::otherClicksOpenNothing() {
  window_->hide();
  QTRY_COMPARE(QGuiApplication::focusWindow(), nullptr);
  for (const auto reason :
       {QSystemTrayIcon::Trigger, QSystemTrayIcon::DoubleClick, QSystemTrayIcon::MiddleClick})
    emit icon_->activated(reason);
  // Leaves time for a menu that would open late.
  QTest::qWait(100);
  QVERIFY(!menu_->isVisible());
}

}  // namespace tovinex

QTEST_MAIN(tovinex::TrayMenuAfterDeactivationTest)
#include "TrayMenuAfterDeactivationTest.moc"
