/*
 * Arms the reset through Winsock's socket option.
 */
#include "ResetOnClose.h"

#include <winsock2.h>

namespace tovinex {

void ResetOnClose(qintptr socketDescriptor) {
  // Linger on, zero seconds; setsockopt takes it as chars.
  const ::linger now{1, 0};
  ::setsockopt(static_cast<SOCKET>(socketDescriptor), SOL_SOCKET, SO_LINGER,
               reinterpret_cast<const char*>(&now), sizeof now);
}

}  // namespace tovinex
