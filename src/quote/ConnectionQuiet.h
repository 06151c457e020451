#pragma once

#include <QtGlobal>

namespace tovinex {

// True while the peer of a connected socket has neither sent anything nor
// closed the connection: asked of the system's socket directly, without
// reading from it, since Qt learns of either only when its event loop gets
// there.
bool ConnectionQuiet(qintptr socketDescriptor);

}  // namespace tovinex
