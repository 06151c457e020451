// Qt's own balloon, as Qt draws it for an XEmbed tray: Qt opens no window on
// the offscreen platform, so a stand-in takes its place, named and behaving
// as Qt's: a press on it closes it (a left press reports the balloon click);
// the close button closes it; Qt deletes it when the next balloon comes, and
// when the tray icon is pressed, right after reporting that press as a
// balloon click too.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "CoolTrayIcon.h"

class QBalloonTip : public QWidget {
  Q_OBJECT
 public:
  explicit QBalloonTip(QSystemTrayIcon& tray) : QWidget(nullptr, Qt::ToolTip), tray_(tray) {
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text = new QLabel(QStringLiteral("quote")));
    layout->addWidget(closeButton = new QPushButton(QStringLiteral("x")));
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    show();
  }
  QLabel* text;
  QPushButton* closeButton;

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    close();
    if (event->button() == Qt::LeftButton) emit tray_.messageClicked();
  }

 private:
  QSystemTrayIcon& tray_;
};

namespace tovinex {
namespace {

class QtBalloonTest : public testing::Test {
 protected:
  // Opens the stand-in as Qt would open its window for the balloon.
  QBalloonTip* ShowBalloon() {
    auto* balloon = new QBalloonTip(qtIcon);
    tray.ShowBalloonHint("Kvotarium", "quote", BalloonIcon::Info, 50);
    return balloon;
  }
  // What Qt does on any press on the tray icon while its balloon is up.
  void PressIcon(QBalloonTip* balloon) {
    emit qtIcon.messageClicked();
    delete balloon;
  }
  void Settle() { QTest::qWait(0); }

  CoolTrayIcon tray;
  QSystemTrayIcon& qtIcon = *tray.findChild<QSystemTrayIcon*>();
  QSignalSpy clicks{&tray, &CoolTrayIcon::BalloonHintClick};
  QSignalSpy timeouts{&tray, &CoolTrayIcon::BalloonHintTimeout};
};

TEST_F(QtBalloonTest, AClickOnTheBalloonIsABalloonClick) {
  QBalloonTip* balloon = ShowBalloon();
  QTest::mousePress(balloon->text, Qt::LeftButton);
  Settle();
  EXPECT_EQ(clicks.count(), 1);
  EXPECT_EQ(timeouts.count(), 0);
}

TEST_F(QtBalloonTest, APressOnTheIconWhileTheBalloonIsUpIsNoBalloonClick) {
  PressIcon(ShowBalloon());
  Settle();
  EXPECT_EQ(clicks.count(), 0);
  EXPECT_EQ(timeouts.count(), 1);
}

TEST_F(QtBalloonTest, TheCloseButtonAndARightPressEndTheBalloonUnclicked) {
  QTest::mouseClick(ShowBalloon()->closeButton, Qt::LeftButton);
  Settle();
  EXPECT_EQ(timeouts.count(), 1);
  QTest::mousePress(ShowBalloon()->text, Qt::RightButton);
  Settle();
  EXPECT_EQ(timeouts.count(), 2);
  EXPECT_EQ(clicks.count(), 0);
}

TEST_F(QtBalloonTest, ABalloonReplacedOrTakenAwayEndsSilently) {
  QBalloonTip* first = ShowBalloon();
  first->hide();  // Qt takes the old balloon down as the next one comes, then deletes it
  QBalloonTip* second = ShowBalloon();
  delete first;
  tray.HideBalloonHint();
  delete second;
  Settle();
  EXPECT_EQ(clicks.count(), 0);
  EXPECT_EQ(timeouts.count(), 0);
}

TEST_F(QtBalloonTest, TheNextBalloonIsWatchedAfterAClick) {
  QTest::mousePress(ShowBalloon()->text, Qt::LeftButton);
  QBalloonTip* next = ShowBalloon();
  Settle();
  PressIcon(next);
  EXPECT_EQ(clicks.count(), 1);
  EXPECT_EQ(timeouts.count(), 1);
}

TEST_F(QtBalloonTest, WhereTheSystemDrawsTheBalloonItsClickReportCounts) {
  emit qtIcon.messageClicked();
  EXPECT_EQ(clicks.count(), 0);
  tray.ShowBalloonHint("Kvotarium", "quote", BalloonIcon::Info, 50);
  emit qtIcon.messageClicked();
  emit qtIcon.messageClicked();
  EXPECT_EQ(clicks.count(), 1);
}

}  // namespace
}  // namespace tovinex

#include "QtBalloonTest.moc"
