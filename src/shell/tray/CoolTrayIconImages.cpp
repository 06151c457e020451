#include "CoolTrayIconImages.h"

#include <QString>
#include <array>

#include "FaceIcon.h"

namespace tovinex {

QIcon TrayImageIcon(TrayImage image) {
  static const std::array<const char*, kTrayImageCount> kFaces = {"idle", "newquote", "failure", "busy"};
  return FaceIcon(QString::fromLatin1(kFaces.at(static_cast<std::size_t>(image))));
}

QIcon ApplicationIcon() { return FaceIcon(QStringLiteral("tovinex")); }

}  // namespace tovinex
