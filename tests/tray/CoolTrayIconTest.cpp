/*
 * Tests CoolTrayIcon through the QSystemTrayIcon it holds as a child: state is set on the wrapper
 * and read back from the child, and clicks are made by emitting the child's activated signal. The
 * fixture makes the tray on first use, so a watcher that should be there from the start has to be
 * served before the first Tray() call. The main-form tests minimise or hide a QWidget and check
 * whether it stays visible, which turns on whether the icon is docked. The parameterised tests run
 * a separate watcher process that answers late.
 */
#include "CoolTrayIcon.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "BusService.h"
#include "FakeStatusNotifierWatcher.h"

namespace tovinex {
namespace {

// Gives both sides the same size and pixel format, so that icons, which QIcon cannot compare
// itself, can be compared pixel by pixel.
QImage Face(const QIcon& icon) {
  return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The owner's menu: N2 is the default item.
struct PopupMenu1 {
  PopupMenu1() {
    // QMenu::addAction(QAction*) does not take ownership; as a child the action is deleted with
    // the menu.
    N2->setParent(&menu);
    menu.addAction(QStringLiteral("N1"));
    menu.addAction(N2);
    menu.addAction(QStringLiteral("N5"));
    menu.addSeparator();
    menu.addAction(QStringLiteral("N4"));
    menu.setDefaultAction(N2);
  }
  QMenu menu;
  QAction* N2 = new QAction(QStringLiteral("N2"));
  // Declared after N2, which its initialiser reads, and destroyed before the menu deletes N2.
  QSignalSpy chosen{N2, &QAction::triggered};
};

class CoolTrayIconTest : public testing::Test {
 protected:
  // Made on demand, so that a test can first put a tray host on the bus;
  // with a watcher there, the icon comes once it has answered.
  CoolTrayIcon& Tray() {
    // Only a tray made here is waited for. After MakeTray() this returns at once, icon or not,
    // which lets tests look at the time before docking.
    if (!tray_) {
      MakeTray();
      EXPECT_TRUE(QTest::qWaitFor([&] { return tray_->findChild<QSystemTrayIcon*>() != nullptr; }, 5000));
    }
    return *tray_;
  }
  CoolTrayIcon& MakeTray(StatusNotifierTimings timings = {}) {
    tray_ = std::make_unique<CoolTrayIcon>(nullptr, timings);
    tray_->SetPopupMenu(&popup.menu);
    return *tray_;
  }
  bool HasIcon() const { return tray_ && tray_->findChild<QSystemTrayIcon*>() != nullptr; }
  QSystemTrayIcon& QtIcon() { return *Tray().findChild<QSystemTrayIcon*>(); }
  void Activate(QSystemTrayIcon::ActivationReason reason) { emit QtIcon().activated(reason); }
  void ServeWatcher(bool hostRegistered) {
    watcherObject_ = new test::FakeStatusNotifierWatcher(hostRegistered);
    watcher_.emplace(QStringLiteral("org.kde.StatusNotifierWatcher"),
                     QStringLiteral("/StatusNotifierWatcher"), watcherObject_);
  }
  // watcherObject_ goes with the service, so the host and count helpers may be used again only
  // after another ServeWatcher().
  void StopWatcher() { watcher_.reset(); }
  // As a tray starting later does: registers with the watcher, which tells.
  void RegisterHost() { SetHostRegistered(true, "StatusNotifierHostRegistered"); }
  void UnregisterHost() { SetHostRegistered(false, "StatusNotifierHostUnregistered"); }
  int WatcherAsked() const { return watcherObject_->Asked(); }
  static qsizetype NoTrayNotices(const QWidget& form) { return form.findChildren<QMessageBox*>().size(); }

  // Declared before tray_ and so destroyed after it, since the tray's icon points at this menu.
  PopupMenu1 popup;

 private:
  void SetHostRegistered(bool registered, const char* signal) {
    // The property changes before the signal goes out, so a client that reads it on hearing the
    // signal gets the new value.
    watcherObject_->SetHostRegistered(registered);
    watcher_->Connection().send(QDBusMessage::createSignal(QStringLiteral("/StatusNotifierWatcher"),
                                                           QStringLiteral("org.kde.StatusNotifierWatcher"),
                                                           QString::fromLatin1(signal)));
  }

  test::FakeStatusNotifierWatcher* watcherObject_ = nullptr;  // owned by watcher_
  std::optional<test::BusService> watcher_;
  std::unique_ptr<CoolTrayIcon> tray_;
};

TEST_F(CoolTrayIconTest, StartsVisibleWithTheIdleFaceTheTooltipAndTheMenu) {
  EXPECT_TRUE(Tray().IconVisible());
  EXPECT_EQ(Tray().IconIndex(), IdleImage);
  EXPECT_EQ(Face(QtIcon().icon()), Face(TrayImageIcon(IdleImage)));
  EXPECT_EQ(QtIcon().toolTip(), QStringLiteral("Kvotarium copypaster"));
  EXPECT_EQ(QtIcon().contextMenu(), &popup.menu);
}

TEST_F(CoolTrayIconTest, TheTooltipKeepsItsFirst127Characters) {
  Tray().SetHint(QString(200, u'x'));
  EXPECT_EQ(QtIcon().toolTip(), QString(127, u'x'));
}

TEST_F(CoolTrayIconTest, AnIndexPastTheEndSelectsTheLastFace) {
  // Out-of-range indexes go to the nearer end: 4 and 100 give BusyImage, -1 gives IdleImage. The
  // stored index is checked as well as the picture, so the index itself must be clamped.
  const struct {
    int given, shown;
  } cases[] = {{NewQuoteImage, NewQuoteImage},
               {FailureImage, FailureImage},
               {BusyImage, BusyImage},
               {4, BusyImage},
               {100, BusyImage},
               {IdleImage, IdleImage},
               {-1, IdleImage}};
  for (const auto& c : cases) {
    Tray().SetIconIndex(c.given);
    EXPECT_EQ(Tray().IconIndex(), c.shown) << c.given;
    EXPECT_EQ(Face(QtIcon().icon()), Face(TrayImageIcon(static_cast<TrayImage>(c.shown)))) << c.given;
  }
}

TEST(TrayImagesTest, FourDifferentYellowFacesOnATransparentGround) {
  std::vector<QImage> faces;
  for (TrayImage image : {IdleImage, NewQuoteImage, FailureImage, BusyImage}) {
    const QImage face = Face(TrayImageIcon(image));
    ASSERT_EQ(face.size(), QSize(16, 16)) << image;
    EXPECT_EQ(qAlpha(face.pixel(0, 0)), 0) << image;
    EXPECT_EQ(qAlpha(face.pixel(15, 15)), 0) << image;
    const QColor forehead = face.pixelColor(8, 2);
    EXPECT_GT(forehead.red(), 200) << image;
    EXPECT_GT(forehead.green(), 150) << image;
    EXPECT_LT(forehead.blue(), 90) << image;
    // Each face is compared with those before it, 0 + 1 + 2 + 3 = 6 comparisons, which covers
    // every pair.
    for (const QImage& other : faces) EXPECT_NE(face, other) << image;
    faces.push_back(face);
  }
  EXPECT_FALSE(ApplicationIcon().pixmap(32, 32).isNull());
}

TEST_F(CoolTrayIconTest, ADoubleClickChoosesTheDefaultItemAndASingleClickNothing) {
  EXPECT_FALSE(Tray().PrimaryClickChoosesDefault());
  Activate(QSystemTrayIcon::Trigger);
  Activate(QSystemTrayIcon::Context);
  Activate(QSystemTrayIcon::MiddleClick);
  EXPECT_EQ(popup.chosen.count(), 0);
  Activate(QSystemTrayIcon::DoubleClick);
  EXPECT_EQ(popup.chosen.count(), 1);
}

TEST_F(CoolTrayIconTest, OnAStatusNotifierTrayThePrimaryClickChoosesTheDefaultItem) {
  ServeWatcher(true);
  EXPECT_TRUE(Tray().PrimaryClickChoosesDefault());
  Activate(QSystemTrayIcon::Context);
  EXPECT_EQ(popup.chosen.count(), 0);
  Activate(QSystemTrayIcon::Trigger);
  EXPECT_EQ(popup.chosen.count(), 1);
}

TEST_F(CoolTrayIconTest, AWatcherWithoutHostLeavesTheClicksAsOnOtherTrays) {
  ServeWatcher(false);
  EXPECT_FALSE(Tray().PrimaryClickChoosesDefault());
  Activate(QSystemTrayIcon::Trigger);
  EXPECT_EQ(popup.chosen.count(), 0);
}

TEST_F(CoolTrayIconTest, ADisabledOrMissingDefaultItemIsNotChosen) {
  // The three states build on one another: default item disabled, no default item, no menu at all.
  // The last two clicks must also cope with there being nothing to choose.
  popup.N2->setEnabled(false);
  Activate(QSystemTrayIcon::DoubleClick);
  popup.menu.setDefaultAction(nullptr);
  Activate(QSystemTrayIcon::DoubleClick);
  Tray().SetPopupMenu(nullptr);
  Activate(QSystemTrayIcon::DoubleClick);
  EXPECT_EQ(popup.chosen.count(), 0);
}

// The main form minimised, or the application as a whole, as Windows does
// from the taskbar button of a window of its own.
TEST_F(CoolTrayIconTest, AMinimisedMainFormOrApplicationGoesToTheTrayAndComesBack) {
  ServeWatcher(true);
  QWidget form;
  Tray().SetMainForm(&form);
  Tray().SetMinimizeToTray(true);
  form.show();
  // The form has to be on screen before it is minimised; a minimised state reported earlier is not
  // taken for the user's doing.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.showMinimized();
  // Minimising reaches the tray through the event loop, so the hiding is polled for, while
  // ApplicationMinimized() below has to hide the form before it returns.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 5000));
  EXPECT_TRUE(Tray().IconVisible());

  Tray().ShowMainForm();
  EXPECT_TRUE(form.isVisible());
  EXPECT_FALSE(form.isMinimized());

  Tray().ApplicationMinimized();
  EXPECT_FALSE(form.isVisible());
  Tray().ShowMainForm();
  EXPECT_TRUE(form.isVisible());

  Tray().HideMainForm();
  EXPECT_FALSE(form.isVisible());
}

TEST_F(CoolTrayIconTest, WithoutMinimizeToTrayAMinimisedFormStaysVisible) {
  QWidget form;
  Tray().SetMainForm(&form);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.showMinimized();
  // Gives a queued hide the chance to run. Qt counts a minimised window as visible, so isVisible()
  // turns false only on a real hide.
  QTest::qWait(0);
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(form.isMinimized());
  Tray().ApplicationMinimized();
  EXPECT_TRUE(form.isVisible());
}

// As GNOME 48's mutter says of a window it still frames, before it maps it:
// the user cannot have minimised a window that was not yet on screen.
TEST_F(CoolTrayIconTest, AFormSaidMinimisedBeforeItIsOnScreenStaysShown) {
  ServeWatcher(true);
  QWidget form;
  Tray().SetMainForm(&form);
  Tray().SetMinimizeToTray(true);
  form.show();
  // No event loop turn comes between the two calls, so the form has not been exposed when it is
  // said to be minimised.
  form.showMinimized();
  QTest::qWait(0);
  EXPECT_TRUE(form.isVisible());
}

// The offscreen platform has no tray of either kind.
TEST_F(CoolTrayIconTest, WithoutATrayTheMainFormStaysReachableAndTheUserIsToldOnce) {
  QWidget form;
  Tray().SetMainForm(&form);
  Tray().SetMinimizeToTray(true);
  form.show();
  // Tray() has waited for the icon object, so one exists here; having it is not the same as being
  // docked.
  EXPECT_FALSE(Tray().Docked());
  Tray().HideMainForm();
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(NoTrayNotices(form), 1);
  Tray().HideMainForm();
  EXPECT_EQ(NoTrayNotices(form), 1);

  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.showMinimized();
  QTest::qWait(0);
  EXPECT_TRUE(form.isVisible());
  Tray().ApplicationMinimized();
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(NoTrayNotices(form), 1);
}

TEST_F(CoolTrayIconTest, OnAWaylandSessionTheIconWaitsForATrayAndDocksWhenOneRegisters) {
  qputenv("WAYLAND_DISPLAY", "wayland-test");
  ServeWatcher(false);
  QWidget form;
  // MakeTray() and not Tray(), which would wait five seconds for an icon that is not to come yet
  // and then fail.
  MakeTray().SetMainForm(&form);
  // Set while there is no icon: the values must be kept and applied to the one made later, as
  // checked below.
  Tray().SetIconIndex(NewQuoteImage);
  Tray().SetHint(QStringLiteral("hint"));
  form.show();
  EXPECT_EQ(Tray().findChild<QSystemTrayIcon*>(), nullptr);
  Tray().HideMainForm();
  EXPECT_TRUE(form.isVisible());

  RegisterHost();
  EXPECT_TRUE(QTest::qWaitFor([&] { return Tray().findChild<QSystemTrayIcon*>() != nullptr; }, 5000));
  // The variable is process-wide and would carry over into later tests. Only EXPECTs stand above,
  // so this line is reached even when one fails.
  qunsetenv("WAYLAND_DISPLAY");
  EXPECT_TRUE(Tray().Docked());
  EXPECT_TRUE(Tray().PrimaryClickChoosesDefault());
  EXPECT_EQ(Face(QtIcon().icon()), Face(TrayImageIcon(NewQuoteImage)));
  EXPECT_EQ(QtIcon().toolTip(), QStringLiteral("hint"));
  EXPECT_EQ(QtIcon().contextMenu(), &popup.menu);
  EXPECT_TRUE(QtIcon().isVisible());
  Tray().HideMainForm();
  EXPECT_FALSE(form.isVisible());
}

// Asked on every OK and minimise, the question must not wait on the bus: the
// watcher's news is followed instead, and the watcher asked only when it
// comes back.
TEST_F(CoolTrayIconTest, WhetherTheIconIsDockedFollowsTheWatcherWithoutAskingIt) {
  ServeWatcher(true);
  QWidget form;
  Tray().SetMainForm(&form);
  form.show();
  // Taken once the tray is made, so that questions asked while making it do not count against
  // Docked() and HideMainForm().
  const int asked = WatcherAsked();
  EXPECT_TRUE(Tray().Docked());
  Tray().HideMainForm();
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(WatcherAsked(), asked);

  UnregisterHost();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !Tray().Docked(); }, 5000));
  RegisterHost();
  EXPECT_TRUE(QTest::qWaitFor([&] { return Tray().Docked(); }, 5000));
  StopWatcher();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !Tray().Docked(); }, 5000));
  // The new watcher has its host from the start and sends no host signal, so the tray has to
  // notice the name's return and ask.
  ServeWatcher(true);
  EXPECT_TRUE(QTest::qWaitFor([&] { return Tray().Docked(); }, 5000));
  form.show();
  Tray().HideMainForm();
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(NoTrayNotices(form), 0);
}

// At login the watcher may be slow to answer, and the host it would tell of
// is already there, so no signal will come. The program's question waits on
// nothing and is asked again; the icon docks once the watcher answers, in
// the tray the program then takes it to be in. Time runs a tenth as fast:
// the watcher is asked first for 300 ms, and answers after 400 ms ("4 s"),
// after 1 s ("10 s", past a second wait too), or with an error first.
struct LateWatcherCase {
  const char* name;
  int lateMs;
  bool errorOnce;
  bool wayland;
};

void PrintTo(const LateWatcherCase& late, std::ostream* out) { *out << late.name; }

class LateWatcherTest : public CoolTrayIconTest, public testing::WithParamInterface<LateWatcherCase> {
 protected:
  // Runs after a failed ASSERT too. Waiting for the killed process frees the bus name before the
  // next case starts a watcher that claims it.
  void TearDown() override {
    qunsetenv("WAYLAND_DISPLAY");
    watcher_.kill();
    watcher_.waitForFinished();
  }
  void StartWatcher(const LateWatcherCase& late) {
    QStringList arguments{QString::number(late.lateMs)};
    if (late.errorOnce) arguments << QStringLiteral("--error-once");
    watcher_.start(QStringLiteral(TOVINEX_LATE_WATCHER), arguments);
    // The watcher prints its line once it holds the name, so a tray made afterwards finds it on
    // the bus.
    ASSERT_TRUE(watcher_.waitForReadyRead(5000));
    ASSERT_EQ(watcher_.readLine().trimmed(), "ready");
  }

  // Hides the fixture's private watcher_; these tests serve none in process.
  QProcess watcher_;
};

TEST_P(LateWatcherTest, TheIconDocksOnceTheWatcherAnswersAndOkHidesToIt) {
  const LateWatcherCase& late = GetParam();
  if (late.wayland) qputenv("WAYLAND_DISPLAY", "wayland-test");
  StartWatcher(late);
  QWidget form;
  QElapsedTimer made;
  made.start();
  MakeTray({std::chrono::milliseconds(300), std::chrono::milliseconds(4800), std::chrono::milliseconds(100)})
      .SetMainForm(&form);
  // Below the 300 ms of the first question: a constructor that waited it out would fail here.
  EXPECT_LT(made.elapsed(), 250);
  form.show();
  EXPECT_FALSE(HasIcon());
  EXPECT_FALSE(Tray().Docked());
  // Meanwhile the window stays where it can be reached.
  Tray().HideMainForm();
  EXPECT_TRUE(form.isVisible());

  ASSERT_TRUE(QTest::qWaitFor([&] { return HasIcon(); }, 5000));
  // The watcher's clock started before this one, hence the 50 ms of slack: an answer due at 400 ms
  // may come from 350 ms on. In the error cases the bound is -50 and always holds.
  EXPECT_GE(made.elapsed(), late.lateMs - 50);
  EXPECT_TRUE(Tray().PrimaryClickChoosesDefault());
  EXPECT_TRUE(Tray().Docked());
  EXPECT_TRUE(QtIcon().isVisible());
  Tray().HideMainForm();
  EXPECT_FALSE(form.isVisible());
}

// Three watcher behaviours on two kinds of session; GoogleTest needs the generated names to be
// unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(, LateWatcherTest,
                         testing::Values(LateWatcherCase{"AfterFourSeconds", 400, false, false},
                                         LateWatcherCase{"AfterTenSeconds", 1000, false, false},
                                         LateWatcherCase{"AfterAnError", 0, true, false},
                                         LateWatcherCase{"AfterFourSecondsOnWayland", 400, false, true},
                                         LateWatcherCase{"AfterTenSecondsOnWayland", 1000, false, true},
                                         LateWatcherCase{"AfterAnErrorOnWayland", 0, true, true}),
                         [](const testing::TestParamInfo<LateWatcherCase>& tested) {
                           return std::string(tested.param.name);
                         });

}  // namespace
}  // namespace tovinex
