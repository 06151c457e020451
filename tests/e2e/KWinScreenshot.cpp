// kwin's screen as a picture, for the tests on KDE Plasma: grim's way of being
// called, on kwin's own screenshot service (kwin has no wlr-screencopy).
//   kwin_screenshot [-g "X,Y WxH"] [-s SCALE] [-t ppm|png] FILE|-
// kwin must let any client take screenshots
// (KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1).
#include <unistd.h>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include <cstdio>
#include <stdexcept>

namespace {

// In milliseconds. A call that gets no answer within 20 seconds ends as an invalid reply, so the
// program reports an error instead of hanging.
constexpr int kReplyTimeoutMs = 20000;

// Hands the write end of a pipe to kwin over D-Bus and reads raw pixels from the other end. The
// reply holds only their shape: width, height, stride and format. Failures come out as
// std::runtime_error, which main turns into exit code 1.
QImage CaptureWorkspace() {
  int ends[2];
  if (pipe(ends) != 0) throw std::runtime_error("no pipe");
  QDBusInterface kwin("org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2");
  kwin.setTimeout(kReplyTimeoutMs);
  const QDBusReply<QVariantMap> reply =
      kwin.call("CaptureWorkspace", QVariantMap(), QVariant::fromValue(QDBusUnixFileDescriptor(ends[1])));
  close(ends[1]);  // the message holds its own duplicate, and kwin one of its own
  if (!reply.isValid()) {
    close(ends[0]);
    throw std::runtime_error(reply.error().message().toStdString());
  }
  QByteArray pixels;
  char chunk[65536];
  // read returns 0 only when no write end is left open, so our own has to be closed before this
  // loop or it would wait for ever.
  for (ssize_t got; (got = read(ends[0], chunk, sizeof chunk)) != 0;) {
    if (got < 0) {
      close(ends[0]);
      throw std::runtime_error("the picture's pipe failed");
    }
    pixels.append(chunk, got);
  }
  close(ends[0]);
  const QVariantMap& shape = reply.value();
  const int width = shape.value("width").toInt();
  const int height = shape.value("height").toInt();
  const int stride = shape.value("stride").toInt();
  // QImage trusts the stride and height it is given, so too few bytes would let it read past the
  // buffer. A stride of 7680 and a height of 1080 need 8294400 bytes.
  if (pixels.size() < qsizetype(stride) * height) throw std::runtime_error("the picture came short");
  return QImage(reinterpret_cast<const uchar*>(pixels.constData()), width, height, stride,
                QImage::Format(shape.value("format").toInt()))
      .convertToFormat(QImage::Format_RGB888);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QStringList arguments = application.arguments().mid(1);
  QRect area;
  int scale = 1;
  QByteArray type = "png";
  // Options go in pairs while more than one argument is left, so a lone last one is the file. With
  // "-s 2" and no file both are taken, none is left, and the usage text follows.
  while (arguments.size() > 1) {
    const QString option = arguments.takeFirst();
    const QString value = arguments.takeFirst();
    if (option == "-g") {
      const auto found = QRegularExpression(R"(^(\d+),(\d+) (\d+)x(\d+)$)").match(value);
      if (!found.hasMatch()) {
        // An empty list fails the count check after the loop, which leads to the usage text and
        // exit code 2.
        arguments = {};
        break;
      }
      area = QRect(found.captured(1).toInt(), found.captured(2).toInt(), found.captured(3).toInt(),
                   found.captured(4).toInt());
    } else if (option == "-s") {
      // toInt gives 0 for text that is no number, and the check for a scale below 1 refuses it.
      scale = value.toInt();
    } else if (option == "-t") {
      type = value.toLatin1();
    } else {
      arguments = {};
      break;
    }
  }
  if (arguments.size() != 1 || scale < 1) {
    std::fputs("usage: kwin_screenshot [-g \"X,Y WxH\"] [-s SCALE] [-t ppm|png] FILE|-\n", stderr);
    return 2;
  }
  try {
    QImage picture = CaptureWorkspace();
    // Without -g the area is a null QRect, which is not valid, and the whole screen stays.
    // Cropping comes before scaling, so the area counts in unscaled pixels: 100x50 with -s 2 gives
    // a picture of 200x100.
    if (area.isValid()) picture = picture.copy(area);
    if (scale > 1) picture = picture.scaled(picture.size() * scale);
    QFile output(arguments[0]);
    const bool opened =
        arguments[0] == "-" ? output.open(stdout, QIODevice::WriteOnly) : output.open(QIODevice::WriteOnly);
    // Saving to a device leaves no file name to take the format from, so the type has to be named.
    if (!opened || !picture.save(&output, type.constData()))
      throw std::runtime_error("cannot write the picture");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kwin_screenshot: %s\n", error.what());
    return 1;
  }
  return 0;
}
