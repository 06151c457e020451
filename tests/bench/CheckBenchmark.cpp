// Checks of the quote site in a row, each started when the last has ended,
// through QuoteCheck and HttpClient as the program makes them.
//   check_benchmark PORT [CHECKS]     (the site on 127.0.0.1:PORT; 200 checks)
// Prints the checks made and failed, their wall time, and the CPU time of this
// process per check. Exits 1 if any check failed: a benchmark of failures
// measures nothing.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <sys/resource.h>

#include <cstdio>
#include <exception>
#include <functional>
#include <string>

#include "HttpClient.h"
#include "QuoteCheck.h"
#include "TrayPort.h"

namespace {

const std::string kSiteHost = "127.0.0.1";

class FailureCountingTray final : public tovinex::TrayPort {
 public:
  void SetIconIndex(int index) override {
    if (index == tovinex::FailureImage) ++failures;
  }
  void ShowBalloonHint(const std::string&, const std::string&, tovinex::BalloonIcon, int) override {}

  int failures = 0;
};

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

bool ParseCount(const char* text, unsigned long max, unsigned long& value) {
  try {
    std::size_t end = 0;
    value = std::stoul(text, &end);
    return text[end] == '\0' && value > 0 && value <= max;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  unsigned long port = 0, checks = 200;
  if (argc < 2 || argc > 3 || !ParseCount(argv[1], 65535, port) ||
      (argc == 3 && !ParseCount(argv[2], 1'000'000, checks))) {
    std::fprintf(stderr, "usage: check_benchmark PORT [CHECKS]\n");
    return 2;
  }

  tovinex::HttpClient http(kSiteHost, static_cast<quint16>(port));
  FailureCountingTray tray;
  tovinex::QuoteCheck check(kSiteHost, http, tray);

  unsigned long done = 0;
  std::function<void()> next = [&] {
    if (done++ == checks) {
      app.quit();
      return;
    }
    check.CheckQuote(next);
  };
  QElapsedTimer wall;
  const double cpuBefore = CpuSeconds();
  wall.start();
  next();
  app.exec();
  const double seconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;
  const double cpu = CpuSeconds() - cpuBefore;

  std::printf("checks: %lu, failed: %d\n", checks, tray.failures);
  std::printf("wall: %.3f s, %.3f ms per check\n", seconds, seconds * 1e3 / static_cast<double>(checks));
  std::printf("cpu: %.3f s, %.3f ms per check\n", cpu, cpu * 1e3 / static_cast<double>(checks));
  return tray.failures == 0 ? 0 : 1;
}
