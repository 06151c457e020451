// kvotarium-sample-site: the sample quote site on loopback, for the demo, the
// end-to-end tests and the benchmark. Prints "listening on <port>" once ready.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <optional>
#include <random>

#include "Cp1251.h"
#include "QuotePages.h"
#include "SampleSiteServer.h"

namespace {

// toUInt refuses an empty value, a minus sign and stray letters, so these come back as nullopt
// just like a value above max, which is itself allowed.
std::optional<unsigned> Number(const QCommandLineParser& options, const QString& name, unsigned max) {
  bool ok = false;
  const unsigned value = options.value(name).toUInt(&ok);
  if (!ok || value > max) return std::nullopt;
  return value;
}

// Writes to stderr, which leaves stdout free for the port line, and gives main its exit status.
int Fail(const QString& message) {
  std::fprintf(stderr, "kvotarium-sample-site: %s\n", qPrintable(message));
  return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("kvotarium-sample-site");

  QCommandLineParser options;
  options.setApplicationDescription("The sample Kvotarium quote site, served on 127.0.0.1.");
  options.addHelpOption();
  options.addOptions({
      {"port", "TCP port to listen on; 0 picks a free one.", "N", "0"},
      {"host", "Host name the pages name as their site.", "NAME", "127.0.0.1"},
      {"change-seconds", "Seconds between new quotes on the front page.", "N", "30"},
      {"pad-kib", "Pad every page to about N KiB.", "N", "0"},
      {"log", "Write every request head, as received, to FILE.", "FILE"},
  });
  // Ends the process by itself on --help or an unknown option.
  options.process(app);

  const auto port = Number(options, "port", 65535);
  const auto changeSeconds = Number(options, "change-seconds", 86400);
  const auto padKib = Number(options, "pad-kib", 64 * 1024);
  const QString host = options.value("host");
  if (!port) return Fail("--port wants a number from 0 to 65535");
  if (!changeSeconds || *changeSeconds == 0) return Fail("--change-seconds wants a number from 1 to 86400");
  if (!padKib) return Fail("--pad-kib wants a number from 0 to 65536");
  if (host.isEmpty()) return Fail("--host wants a name");

  // Declared before the server, as pages is, so both outlive the references the server holds to
  // them.
  QFile log(options.value("log"));
  if (options.isSet("log") && !log.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return Fail("cannot write " + log.fileName() + ": " + log.errorString());

  // The KiB count is widened before the multiplication; the largest, 65536, gives 67108864 bytes.
  tovinex::sample_site::QuotePages pages(tovinex::Utf16ToCp1251(host.toStdU16String()),
                                         std::chrono::seconds(*changeSeconds), std::size_t{*padKib} * 1024,
                                         std::random_device{}());
  // Without --log the file is never opened, and the null pointer turns logging off.
  tovinex::sample_site::SampleSiteServer server(pages, log.isOpen() ? &log : nullptr);
  // The range check on --port makes this cast lossless.
  if (!server.Listen(static_cast<quint16>(*port))) return Fail("cannot listen: " + server.ErrorString());

  std::printf("listening on %u\n", static_cast<unsigned>(server.Port()));
  // Output to a pipe is buffered, so without the flush a parent process waiting for the port would
  // see nothing while the event loop runs.
  std::fflush(stdout);
  return app.exec();
}
