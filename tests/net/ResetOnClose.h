#pragma once

#include <QtGlobal>

namespace tovinex {

// Makes the close of a connected socket send a reset instead of the orderly
// end: a close with a zero linger time.
void ResetOnClose(qintptr socketDescriptor);

}  // namespace tovinex
