/*
 * Peeks at one byte without blocking.
 */
#include "ConnectionQuiet.h"

#include <sys/socket.h>

#include <cerrno>

namespace tovinex {

bool ConnectionQuiet(qintptr socketDescriptor) {
  char byte = 0;
  const auto peeked = ::recv(static_cast<int>(socketDescriptor), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  // A closed peer gives 0, waiting data 1; neither is quiet.
  return peeked < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

}  // namespace tovinex
