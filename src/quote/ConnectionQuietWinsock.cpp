#include "ConnectionQuiet.h"

#include <winsock2.h>

namespace tovinex {

// Winsock has no per-call MSG_DONTWAIT; Qt keeps its sockets non-blocking,
// so a quiet connection answers the peek with WSAEWOULDBLOCK.
bool ConnectionQuiet(qintptr socketDescriptor) {
  char byte = 0;
  const int peeked = ::recv(static_cast<SOCKET>(socketDescriptor), &byte, 1, MSG_PEEK);
  return peeked == SOCKET_ERROR && ::WSAGetLastError() == WSAEWOULDBLOCK;
}

}  // namespace tovinex
