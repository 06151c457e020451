// The desktop has no code-page tag for clipboard text: the text goes over as
// Unicode, through Qt or, on a Wayland session, through the compositor's
// clipboard tool protocol.
#include <QClipboard>
#include <QGuiApplication>
#include <stdexcept>
#include <utility>

#include "Cp1251.h"
#include "DataControlClipboard.h"
#include "RusClipboard.h"

namespace tovinex {

// A Wayland session's clipboard, reached on the first copy. Once it has been
// reached, every copy goes through it: a connection lost (the compositor
// restarted) is opened afresh on the next copy, and the copy is refused
// while none can be had.
struct TRusClipboard::Platform {
  std::unique_ptr<DataControlClipboard> wayland;
  bool waylandTried = false;
  bool waylandReached = false;
};

TRusClipboard::TRusClipboard() : platform_(std::make_unique<Platform>()) {}
TRusClipboard::~TRusClipboard() = default;

void TRusClipboard::SetAsText(const std::string& text) {
  // Without a QGuiApplication Qt has no clipboard to hand out.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    throw std::runtime_error("Cannot open clipboard");
  const QString unicode = QString::fromStdU16String(Cp1251ToUtf16(text));
  // A Wayland compositor takes a window's copy only from the window with the
  // keyboard focus, which a click on a notification or a tray menu does not
  // give, and says nothing when it ignores one: through Xwayland as well.
  Platform& p = *platform_;
  if (!std::exchange(p.waylandTried, true) || (p.waylandReached && (!p.wayland || p.wayland->Failed()))) {
    p.wayland.reset();
    p.wayland = DataControlClipboard::Connect();
  }
  p.waylandReached = p.waylandReached || p.wayland;
  if (p.waylandReached) {
    if (!p.wayland || !p.wayland->SetText(unicode.toUtf8()))
      throw std::runtime_error("Cannot open clipboard");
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

}  // namespace tovinex
