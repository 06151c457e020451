#include "FaceIcon.h"

namespace tovinex {

// Qt's SVG icon engine draws it at any size.
QIcon FaceIcon(const QString& name) { return QIcon(QStringLiteral(":/faces/%1.svg").arg(name)); }

}  // namespace tovinex
