/*
 * Arms the reset through the POSIX socket option.
 */
#include "ResetOnClose.h"

#include <sys/socket.h>

namespace tovinex {

void ResetOnClose(qintptr socketDescriptor) {
  // Linger on, for zero seconds.
  const ::linger now{1, 0};
  ::setsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_LINGER, &now, sizeof now);
}

}  // namespace tovinex
