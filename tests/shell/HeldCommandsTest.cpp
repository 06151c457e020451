#include "HeldCommands.h"

#include <QCoreApplication>
#include <QTest>
#include <memory>
#include <stdexcept>

#include "FakeFetcher.h"
#include "ImageLog.h"

namespace tovinex {

namespace {

// What an error box would show, one entry per command that threw.
QStringList errors;

// Errors that leave an event handler are caught here, as the program's
// application object catches them for its error box.
class CatchingApplication : public QCoreApplication {
 public:
  using QCoreApplication::QCoreApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QCoreApplication::notify(receiver, event);
    } catch (const std::exception& error) {
      errors << QString::fromUtf8(error.what());
      return true;
    }
  }
};

}  // namespace

class HeldCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void withoutACheckACommandRunsAtOnce();
  void heldCommandsRunInOrderOnceEachAfterTheCheck();
  void aCommandThatStartsACheckHoldsTheRest();
  void aCommandThatThrowsLeavesTheRestToRun();
  void nothingRunsOnceTheCheckHasStopped();

 private:
  struct Site {
    test::FakeFetcher http;
    test::ImageLog tray;
    QuoteCheck check{"kvotarium.ru", http, tray};
  };

  // A check that resumes the held commands when it ends, as the main window's do.
  void StartCheck() {
    QVERIFY(site_->check.CheckQuote([this] { held_->Resume(); }));
  }
  void EndCheck() { site_->http.Answer("kvotarium.ru"); }
  std::function<void()> Log(const QString& name) {
    return [this, name] { ran_ << name; };
  }

  std::unique_ptr<Site> site_;
  std::unique_ptr<HeldCommands> held_;
  QStringList ran_;
};

void HeldCommandsTest::init() {
  held_.reset();
  site_ = std::make_unique<Site>();
  held_ = std::make_unique<HeldCommands>(site_->check);
  ran_.clear();
  errors.clear();
}

void HeldCommandsTest::withoutACheckACommandRunsAtOnce() {
  held_->Run("a", Log("a"));
  held_->Run("a", Log("a"));
  QCOMPARE(ran_, (QStringList{"a", "a"}));
  QVERIFY(!held_->Holding());
}

void HeldCommandsTest::heldCommandsRunInOrderOnceEachAfterTheCheck() {
  StartCheck();
  held_->Run("tick", Log("tick"));
  held_->Run("pause", Log("pause"));
  held_->Run("tick", Log("second tick"));
  QVERIFY(held_->Holding());
  EndCheck();
  QVERIFY(ran_.isEmpty());          // not inside the check's end, but from the event loop
  held_->Run("copy", Log("copy"));  // after the check, behind those held during it
  QTRY_COMPARE(ran_, (QStringList{"tick", "pause", "copy"}));
  QVERIFY(!held_->Holding());
}

void HeldCommandsTest::aCommandThatStartsACheckHoldsTheRest() {
  StartCheck();
  held_->Run("tick", [this] {
    ran_ << "tick";
    StartCheck();
  });
  held_->Run("copy", Log("copy"));
  EndCheck();
  QTRY_COMPARE(ran_, QStringList{"tick"});
  QTest::qWait(20);
  QCOMPARE(ran_, QStringList{"tick"});
  QVERIFY(site_->check.Running());
  held_->Run("tick", Log("tick during the second check"));
  EndCheck();
  QTRY_COMPARE(ran_, (QStringList{"tick", "copy", "tick during the second check"}));
}

void HeldCommandsTest::aCommandThatThrowsLeavesTheRestToRun() {
  StartCheck();
  held_->Run("copy", [] { throw std::runtime_error("Cannot open clipboard"); });
  held_->Run("balloon", [] { throw std::runtime_error("Cannot open clipboard"); });
  held_->Run("pause", Log("pause"));
  EndCheck();
  QTRY_COMPARE(ran_, QStringList{"pause"});
  QCOMPARE(errors, (QStringList{"Cannot open clipboard", "Cannot open clipboard"}));
}

void HeldCommandsTest::nothingRunsOnceTheCheckHasStopped() {
  StartCheck();
  held_->Run("tick", Log("tick"));
  EndCheck();  // the held tick is on its way from the event loop
  site_->check.Stop();
  held_->Run("copy", Log("copy"));
  QVERIFY(!held_->Holding());
  QTest::qWait(20);
  QVERIFY(ran_.isEmpty());
}

}  // namespace tovinex

int main(int argc, char* argv[]) {
  tovinex::CatchingApplication app(argc, argv);
  tovinex::HeldCommandsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "HeldCommandsTest.moc"
