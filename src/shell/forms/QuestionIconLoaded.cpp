#include <windows.h>

#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QStyle>
#include <cmath>

#include "QuestionIcon.h"

namespace tovinex {

// Qt takes the question mark at the icon size of 96 dots per inch and
// stretches it; Windows holds it at larger sizes too, and gives the largest
// that fits, scaled down.
void GiveQuestionIconToScale(QMessageBox& box) {
  const qreal ratio = box.devicePixelRatio();
  const int extent = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
  const int pixels = static_cast<int>(std::lround(extent * ratio));
  // Common controls 6, which the manifest asks for, have it; MinGW's import
  // library of them does not.
  using LoadScaledDown = HRESULT(WINAPI*)(HINSTANCE, PCWSTR, int, int, HICON*);
  const auto load = reinterpret_cast<LoadScaledDown>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"comctl32.dll"), "LoadIconWithScaleDown")));
  HICON icon = nullptr;
  if (!load || FAILED(load(nullptr, IDI_QUESTION, pixels, pixels, &icon))) return;
  QPixmap pixmap = QPixmap::fromImage(QImage::fromHICON(icon));
  DestroyIcon(icon);
  if (pixmap.isNull()) return;
  pixmap.setDevicePixelRatio(ratio);
  // Into the box's icon label, so that the box still is a question to the
  // sound and the screen reader, which an icon pixmap of its own would make
  // it not.
  if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label")))
    label->setPixmap(pixmap);
}

}  // namespace tovinex
