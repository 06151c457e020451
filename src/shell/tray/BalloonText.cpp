#include "BalloonText.h"

#include "Cp1251.h"

namespace tovinex {
namespace {

// Cut before the line ends change, so that the count is the one the text was
// written against.
QString Shown(const std::string& text, int length) {
  QString shown = QString::fromStdU16String(Cp1251ToUtf16(text)).left(length);
  shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return shown;
}

}  // namespace

QString BalloonTitle(const std::string& title) { return Shown(title, kBalloonTitleLength); }

QString BalloonText(const std::string& text) { return Shown(text, kBalloonTextLength); }

}  // namespace tovinex
