#include <QStyleHints>

#include "DialogLook.h"

namespace tovinex {

// The settings and About windows keep the look of a small utility's dialog
// on every Windows: the common controls as Windows draws them, in their light
// colours, as Win32 dialogs keep them in dark mode too. Qt would take its
// Fluent style on Windows 11, whose larger, rounded controls do not fit the
// dialog's fixed pixel layout, and a dark palette where Windows is dark.
void UseDialogLook(QApplication& application) {
  QApplication::setStyle(QStringLiteral("windowsvista"));
  application.styleHints()->setColorScheme(Qt::ColorScheme::Light);
}

}  // namespace tovinex
