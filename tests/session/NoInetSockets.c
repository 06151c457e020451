/* Preloaded into the session manager where the test cannot have a network
 * namespace of its own: IPv4 and IPv6 sockets are refused, so that it listens
 * on its local socket only and never on the network. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <sys/socket.h>

typedef int (*SocketFunction)(int, int, int);

int socket(int domain, int type, int protocol) {
  static SocketFunction next;
  if (domain == AF_INET || domain == AF_INET6) {
    errno = EAFNOSUPPORT;
    return -1;
  }
  if (!next) *(void**)&next = dlsym(RTLD_NEXT, "socket");
  return next(domain, type, protocol);
}
