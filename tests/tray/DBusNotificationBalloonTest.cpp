/*
 * Tests balloons shown as desktop notifications, with a fake server on the session bus at the
 * other end. A test starts the server and the tray, shows balloons, lets the server send clicks
 * and closes, and compares the recorded calls and the tray's own signals. Since bus signals arrive
 * through the event loop, Settle has to come between sending them and counting their effects. The
 * tray holds at most one notification at a time and has to forget its id once the server has
 * closed it.
 */
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <optional>

#include "BusService.h"
#include "CoolTrayIcon.h"
#include "Cp1251.h"
#include "FakeNotificationServer.h"
#include "FakeStatusNotifierWatcher.h"

namespace tovinex {
namespace {

using test::FakeNotificationServer;

// No notification has this id; the server's closing it is a marker.
constexpr uint kMarkerId = 0xFFFFFFFFu;

// Counts the markers the server sends. Signals reach the receivers in the
// order the server sent them, so by the marker the tray has seen all before.
class MarkerLog : public QObject {
  Q_OBJECT
 public:
  MarkerLog() {
    const QString service = QStringLiteral("org.freedesktop.Notifications");
    // The one string serves as both the service and the interface name, which are the same for
    // notifications.
    QDBusConnection::sessionBus().connect(service, QStringLiteral("/org/freedesktop/Notifications"), service,
                                          QStringLiteral("NotificationClosed"), this,
                                          SLOT(OnClosed(uint, uint)));
  }
  int markers = 0;

 public slots:
  void OnClosed(uint id, uint) {
    if (id == kMarkerId) ++markers;
  }
};

const std::string kTitle = Utf16ToCp1251(u"Kvotarium пишет:");

class DBusNotificationBalloonTest : public testing::Test {
 protected:
  void Start(QStringList capabilities = {"body", "body-markup", "actions"}) {
    // The server takes its name on the bus before the tray is made, so the tray never meets a bus
    // without one.
    server.emplace(std::move(capabilities));
    tray = std::make_unique<CoolTrayIcon>();
    clicks.emplace(tray.get(), &CoolTrayIcon::BalloonHintClick);
    timeouts.emplace(tray.get(), &CoolTrayIcon::BalloonHintTimeout);
    // Only now: Qt learns who serves the name when the first receiver
    // connects, and learns of a later owner too late for the first signals.
    log.emplace();
  }
  // Gives the id of the last recorded notification, or 0 when none has reached the server; the
  // fake's own ids start at 41, so 0 is free for this.
  uint ShowBalloon() {
    tray->ShowBalloonHint(kTitle, "quote", BalloonIcon::Info, 50);
    return Notified().empty() ? 0 : Notified().back().id;
  }
  std::vector<test::NotifyCall> Notified() const { return server->Calls().Notified(); }
  // Returns once the tray has handled every signal the server sent before.
  void Settle() {
    // Counting on from the present number lets a test settle more than once.
    const int markers = log->markers + 1;
    server->Close(kMarkerId, 1);
    // A failed ASSERT_TRUE returns from Settle only; the test itself goes on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return log->markers == markers; }, 5000));
  }

  // Members are destroyed from the last to the first, so the log, the spies and the tray go while
  // the server is still on the bus.
  std::optional<FakeNotificationServer> server;
  std::unique_ptr<CoolTrayIcon> tray;
  std::optional<QSignalSpy> clicks, timeouts;
  std::optional<MarkerLog> log;
};

TEST_F(DBusNotificationBalloonTest, ANotificationOfTovinexWithADefaultActionAndTheTimeOut) {
  Start();
  tray->ShowBalloonHint(kTitle, Utf16ToCp1251(u"<nick> Привет & пока\r<b>x</b>"), BalloonIcon::Info, 50);
  ASSERT_EQ(Notified().size(), 1u);
  const test::NotifyCall call = Notified()[0];
  EXPECT_EQ(call.appName, QStringLiteral("Tovinex"));
  EXPECT_EQ(call.replacesId, 0u);
  EXPECT_EQ(call.appIcon, QStringLiteral("dialog-information"));
  EXPECT_EQ(call.summary, QString::fromStdU16String(u"Kvotarium пишет:"));
  EXPECT_EQ(call.body, QString::fromStdU16String(u"&lt;nick&gt; Привет &amp; пока\n&lt;b&gt;x&lt;/b&gt;"));
  // The list alternates action keys and labels, so one action takes two entries.
  ASSERT_EQ(call.actions.size(), 2);
  EXPECT_EQ(call.actions[0], QStringLiteral("default"));
  // The balloon's time-out is in seconds, the notification's in milliseconds: 50 becomes 50000.
  EXPECT_EQ(call.expireTimeout, 50000);
}

TEST_F(DBusNotificationBalloonTest, PlainBodiesGoUnescaped) {
  Start({"body", "actions"});
  tray->ShowBalloonHint(kTitle, "<nick> a & b", BalloonIcon::Info, 0);
  ASSERT_EQ(Notified().size(), 1u);
  EXPECT_EQ(Notified()[0].body, QStringLiteral("<nick> a & b"));
  EXPECT_EQ(Notified()[0].expireTimeout, 0);
}

TEST_F(DBusNotificationBalloonTest, TitleAndTextAreCutBeforeEscaping) {
  Start();
  // The text has 254 + 2 = 256 characters; the cut to 255 drops the ">" and the remaining "<" then
  // grows to "&lt;". Cutting after escaping would leave a broken entity.
  tray->ShowBalloonHint(std::string(100, 't'), std::string(254, 'a') + "<>", BalloonIcon::Info, 50);
  ASSERT_EQ(Notified().size(), 1u);
  EXPECT_EQ(Notified()[0].summary, QString(63, u't'));
  EXPECT_EQ(Notified()[0].body, QString(254, u'a') + QStringLiteral("&lt;"));
}

TEST_F(DBusNotificationBalloonTest, EachBalloonReplacesTheOneOnScreen) {
  Start();
  const uint first = ShowBalloon();
  EXPECT_EQ(ShowBalloon(), first);
  EXPECT_EQ(ShowBalloon(), first);
  ASSERT_EQ(Notified().size(), 3u);
  EXPECT_EQ(Notified()[1].replacesId, first);
  EXPECT_EQ(Notified()[2].replacesId, first);
  // Three balloons and one query: the capabilities are remembered after the first.
  EXPECT_EQ(server->Calls().CapabilityQueries(), 1);

  // A closed id must not be replaced, so the next balloon starts afresh with 0. Without Settle the
  // tray might not have seen the close yet.
  server->Close(first, 1);
  Settle();
  ShowBalloon();
  EXPECT_EQ(Notified()[3].replacesId, 0u);
}

TEST_F(DBusNotificationBalloonTest, OnlyTheDefaultActionOfOurNotificationIsAClick) {
  Start();
  const uint id = ShowBalloon();
  // Of these five signals only the third counts. The first has a foreign id, the second another
  // action, the fourth repeats a click already taken, and the close with reason 2 would be a
  // time-out had the click not ended the balloon.
  server->InvokeAction(id + 7, QStringLiteral("default"));
  server->InvokeAction(id, QStringLiteral("other"));
  server->InvokeAction(id, QStringLiteral("default"));
  server->InvokeAction(id, QStringLiteral("default"));
  server->Close(id, 2);  // as a server closes a clicked notification
  Settle();
  EXPECT_EQ(clicks->count(), 1);
  EXPECT_EQ(timeouts->count(), 0);
}

TEST_F(DBusNotificationBalloonTest, ExpiredOrDismissedEndsTheBalloonOtherClosesDoNot) {
  Start();
  // Reasons 1 and 2 stand for expired and dismissed. A foreign id leaves the balloon up, so the
  // next round replaces it, while a close with reason 3 or 4 ends it without a signal. The count
  // is taken anew in each round.
  const struct {
    bool ours;
    uint reason;
    int timeouts;
  } cases[] = {{false, 1, 0}, {true, 3, 0}, {true, 4, 0}, {true, 1, 1}, {true, 2, 1}};
  for (const auto& c : cases) {
    const uint id = ShowBalloon();
    const auto before = timeouts->count();
    server->Close(c.ours ? id : id + 100, c.reason);
    Settle();
    EXPECT_EQ(timeouts->count() - before, c.timeouts) << c.ours << " " << c.reason;
  }
  EXPECT_EQ(clicks->count(), 0);
}

TEST_F(DBusNotificationBalloonTest, HidingClosesOurNotificationSilently) {
  Start();
  const uint id = ShowBalloon();
  tray->HideBalloonHint();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !server->Calls().CloseCalls().empty(); }, 5000));
  Settle();
  EXPECT_EQ(server->Calls().CloseCalls(), std::vector<uint>{id});
  EXPECT_EQ(timeouts->count(), 0);

  // With no balloon up, hiding sends nothing, so the server still has one close call at the end.
  tray->HideBalloonHint();
  ShowBalloon();
  EXPECT_EQ(Notified().back().replacesId, 0u);
  EXPECT_EQ(server->Calls().CloseCalls().size(), 1u);
}

TEST_F(DBusNotificationBalloonTest, AServerWithoutActionsIsLeftToQtOnAnXEmbedTray) {
  Start({"body"});
  tray->ShowBalloonHint(kTitle, "quote", BalloonIcon::Info, 50);
  EXPECT_TRUE(Notified().empty());
}

TEST_F(DBusNotificationBalloonTest, AServerWithoutActionsServesAStatusNotifierTray) {
  // The registered host makes this a StatusNotifier tray, and it must be there before Start makes
  // the icon. Here the server is used even though it cannot report clicks, and no action is
  // offered to it.
  test::BusService watcher(QStringLiteral("org.kde.StatusNotifierWatcher"),
                           QStringLiteral("/StatusNotifierWatcher"),
                           new test::FakeStatusNotifierWatcher(true));
  Start({"body"});
  tray->ShowBalloonHint(kTitle, "quote", BalloonIcon::Info, 50);
  ASSERT_EQ(Notified().size(), 1u);
  EXPECT_TRUE(Notified()[0].actions.isEmpty());
}

}  // namespace
}  // namespace tovinex

#include "DBusNotificationBalloonTest.moc"
