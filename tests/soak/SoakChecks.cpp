// soak_checks [checks]: runs checks back to back (2,000 unless told) against
// the sample site on loopback through the real HTTP client, each started as
// soon as the one before has ended, in a round of four: the front page, the
// random page (a changed quote), a refused connection, and a page cut off by
// a body limit. Prints the resident memory after 100, 1,000 and the last
// check; fails when a check ends otherwise than it should or the memory grows
// after the first hundred.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "CountingTray.h"
#include "HttpClient.h"
#include "ProcessMemory.h"
#include "QuoteCheck.h"
#include "ServerProcess.h"

namespace tovinex {
namespace {

const std::string kSiteHost = "127.0.0.1";
// Growth of the resident memory from the 100th check to the last that still
// counts as flat: allocator noise, no more.
constexpr std::size_t kFlatKib = 512;

quint16 ClosedPort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

// Hands each Get to whichever client the round has chosen.
class SwitchedFetcher : public PageFetcher {
 public:
  void Get(const std::string& path, Done done) override { current->Get(path, std::move(done)); }
  void Cancel() override { current->Cancel(); }
  PageFetcher* current = nullptr;
};

class Soak {
 public:
  Soak(quint16 sitePort, int checks)
      : site_(kSiteHost, sitePort),
        refused_(kSiteHost, ClosedPort()),
        cut_(kSiteHost, sitePort),
        checks_(checks) {
    cut_.SetBodyLimit(64);
  }

  // Runs every check; the exit status.
  int Run() {
    clock_.start();
    Next();
    QCoreApplication::exec();
    std::printf("%d checks in %lld ms: %d new-quote balloons, %d failure balloons, %d wrong endings\n", done_,
                static_cast<long long>(clock_.elapsed()), tray_.quoteBalloons, tray_.failureBalloons, wrong_);
    const bool flat = residentLast_ <= residentAt100_ + kFlatKib;
    std::printf("resident memory %s after the first hundred checks (%+lld KiB)\n", flat ? "flat" : "GREW",
                static_cast<long long>(residentLast_) - static_cast<long long>(residentAt100_));
    return wrong_ == 0 && flat ? EXIT_SUCCESS : EXIT_FAILURE;
  }

 private:
  enum Kind { FrontPage, RandomPage, Refused, Cut };

  void Next() {
    kind_ = static_cast<Kind>(done_ % 4);
    fetcher_.current = kind_ == Refused ? static_cast<PageFetcher*>(&refused_)
                       : kind_ == Cut   ? &cut_
                                        : &site_;
    check_.RandomQuotes = kind_ == RandomPage;
    quoteBefore_ = check_.LastQuote;
    failuresBefore_ = tray_.failureBalloons;
    check_.CheckQuote([this] { Ended(); });
  }

  void Ended() {
    ++done_;
    const bool failed = tray_.failureBalloons > failuresBefore_;
    const bool shouldFail = kind_ == Refused || kind_ == Cut;
    if (failed != shouldFail ||
        (failed && (tray_.image != FailureImage || check_.LastQuote != quoteBefore_)) ||
        (!failed &&
         (check_.LastQuote.empty() || (tray_.image != IdleImage && tray_.image != NewQuoteImage)))) {
      ++wrong_;
      std::printf("check %d ended wrong\n", done_);
    }
    if (done_ == 100 || done_ == 1000 || done_ == checks_) {
      const std::size_t resident = ResidentKib();
      if (done_ == 100) residentAt100_ = resident;
      residentLast_ = resident;
      std::printf("after %5d checks: VmRSS %zu KiB\n", done_, resident);
      std::fflush(stdout);
    }
    if (done_ == checks_) {
      QCoreApplication::quit();
      return;
    }
    // Queued, so that the check that just ended has unwound first.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [this] { Next(); }, Qt::QueuedConnection);
  }

  HttpClient site_, refused_, cut_;
  SwitchedFetcher fetcher_;
  CountingTray tray_;
  QuoteCheck check_{kSiteHost, fetcher_, tray_};
  const int checks_;
  QElapsedTimer clock_;
  int done_ = 0, wrong_ = 0, failuresBefore_ = 0;
  Kind kind_ = FrontPage;
  std::string quoteBefore_;
  std::size_t residentAt100_ = 0, residentLast_ = 0;
};

}  // namespace
}  // namespace tovinex

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int checks = argc > 1 ? std::atoi(argv[1]) : 2000;
  if (checks < 100) {
    std::fprintf(stderr, "soak_checks: at least 100 checks\n");
    return 2;
  }
  tovinex::ServerProcess site;
  if (!site.Start(TOVINEX_SAMPLE_SITE, [](quint16 port) {
        return QStringList{"--port",           QString::number(port),
                           "--host",           QString::fromStdString(tovinex::kSiteHost),
                           "--change-seconds", "1"};
      })) {
    std::fprintf(stderr, "soak_checks: the sample site would not start: %s\n", qPrintable(site.error()));
    return 2;
  }
  return tovinex::Soak(site.port(), checks).Run();
}
