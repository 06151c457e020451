#include "PastedText.h"

#include <QClipboard>
#include <QGuiApplication>

namespace tovinex::test {

QString PastedText() { return QGuiApplication::clipboard()->text(QClipboard::Clipboard); }
void ClearClipboard() { QGuiApplication::clipboard()->clear(QClipboard::Clipboard); }

}  // namespace tovinex::test
