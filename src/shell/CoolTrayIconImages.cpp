/*
 * Loads the program's icons from the SVG files among its Qt resources.
 */
#include "CoolTrayIconImages.h"

#include <QString>
#include <array>

namespace tovinex {

QIcon TrayImageIcon(TrayImage image) {
  // The order must follow TrayImage, whose value is the index; at() throws for a value beyond the
  // table.
  static const std::array<const char*, kTrayImageCount> kFiles = {":/faces/idle.svg", ":/faces/newquote.svg",
                                                                  ":/faces/failure.svg", ":/faces/busy.svg"};
  return QIcon(QString::fromLatin1(kFiles.at(static_cast<std::size_t>(image))));
}

QIcon ApplicationIcon() { return QIcon(QStringLiteral(":/faces/tovinex.svg")); }

}  // namespace tovinex
