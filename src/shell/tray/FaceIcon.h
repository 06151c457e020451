#pragma once

#include <QIcon>
#include <QString>

namespace tovinex {

// The picture of faces/<name>.svg, at whatever size and scale the desktop
// asks for.
QIcon FaceIcon(const QString& name);

}  // namespace tovinex
