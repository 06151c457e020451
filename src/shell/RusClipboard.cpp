#include "RusClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <stdexcept>
#include <utility>

#include "ByteString.h"
#include "Cp1251.h"
#include "DataControlClipboard.h"

namespace tovinex {

std::string WithCrLf(std::string text) {
  for (int position = 1; position <= length(text); ++position) {
    if (text[static_cast<std::size_t>(position - 1)] == '\r') {
      insert(text, position + 1, "\n");
      ++position;
    }
  }
  return text;
}

TRusClipboard::TRusClipboard() = default;
TRusClipboard::~TRusClipboard() = default;

void TRusClipboard::SetAsText(const std::string& text) {
  // Without a QGuiApplication Qt has no clipboard to hand out.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    throw std::runtime_error("Cannot open clipboard");
  const QString unicode = QString::fromStdU16String(Cp1251ToUtf16(text));
  // A Wayland compositor takes a window's copy only from the window with the
  // keyboard focus, which a click on a notification or a tray menu does not
  // give, and says nothing when it ignores one: through Xwayland as well.
  if (!std::exchange(waylandTried_, true)) wayland_ = DataControlClipboard::Connect();
  if (wayland_) {
    if (!wayland_->SetText(unicode.toUtf8())) throw std::runtime_error("Cannot open clipboard");
    return;
  }
  if (QGuiApplication::platformName() == QLatin1String("wayland") && !QGuiApplication::focusWindow())
    throw std::runtime_error("Cannot open clipboard");
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->setText(unicode, QClipboard::Clipboard);
  // Qt only warns when the window system refuses the clipboard; read back
  // (served from this process while it owns the clipboard) to know.
  if (clipboard->text(QClipboard::Clipboard) != unicode) throw std::runtime_error("Cannot open clipboard");
}

void CopyLastQuote(TRusClipboard& RusClip, const std::string& LastQuote, TrayPort& tray) {
  // Windows clipboard text ends at its first NUL; every platform copies the
  // same text.
  RusClip.SetAsText(WithCrLf(LastQuote.substr(0, LastQuote.find('\0'))));
  tray.SetIconIndex(IdleImage);
}

}  // namespace tovinex
