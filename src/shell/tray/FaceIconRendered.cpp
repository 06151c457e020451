#include "FaceIcon.h"

#include <QDirIterator>

namespace tovinex {

// Where Qt has no SVG engine, the SVG was rendered at build time at the sizes
// a desktop asks for, as :/faces/<name>/<size>.png; Qt picks the nearest.
QIcon FaceIcon(const QString& name) {
  QIcon icon;
  QDirIterator sizes(QStringLiteral(":/faces/%1").arg(name), {QStringLiteral("*.png")}, QDir::Files);
  while (sizes.hasNext()) icon.addFile(sizes.next());
  return icon;
}

}  // namespace tovinex
