/*
 * Sets QT_QPA_PLATFORM to X11 first, Wayland second, when both displays are named and no platform
 * is; otherwise the environment stays as it was. Unset and empty variables count alike.
 */
#include "WindowSystemChoice.h"

#include <QtGlobal>

namespace tovinex {

QByteArray QtPlatformFor(const QByteArray& qtPlatform, const QByteArray& waylandDisplay,
                         const QByteArray& display) {
  if (!qtPlatform.isEmpty() || waylandDisplay.isEmpty() || display.isEmpty()) return {};
  return QByteArrayLiteral("xcb;wayland");
}

void ChooseWindowSystem() {
  const QByteArray platform =
      QtPlatformFor(qgetenv("QT_QPA_PLATFORM"), qgetenv("WAYLAND_DISPLAY"), qgetenv("DISPLAY"));
  if (!platform.isEmpty()) qputenv("QT_QPA_PLATFORM", platform);
}

}  // namespace tovinex
