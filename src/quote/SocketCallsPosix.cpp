/*
 * Carries out the HTTP client's socket calls on POSIX descriptors that never block. An address
 * from FirstIpv4Address goes to StartConnecting, ConnectAttempt tells how the attempt stands, and
 * SendSome and ReceiveSome then move bytes until CloseSocket. The descriptor holds all the state
 * between calls, and errno is read right after the call that set it.
 */
#include "SocketCalls.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace tovinex {

// The sockets of a POSIX system need no library started.
SocketLibrary::SocketLibrary() {}
SocketLibrary::~SocketLibrary() {}

std::optional<std::uint32_t> FirstIpv4Address(const std::string& host, bool literalOnly) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = literalOnly ? AI_NUMERICHOST : 0;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return std::nullopt;
  std::optional<std::uint32_t> address;
  if (found != nullptr) address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
  ::freeaddrinfo(found);
  return address;
}

SocketHandle StartConnecting(std::uint32_t address, std::uint16_t port) {
  const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (socket < 0) return kNoSocket;
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(port);
  peer.sin_addr.s_addr = address;
  // A non-blocking connect normally returns at once with EINPROGRESS, which means the attempt is
  // under way. Any other error closes the descriptor here, so a caller given kNoSocket has nothing
  // to close.
  if (::connect(socket, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0 && errno != EINPROGRESS) {
    ::close(socket);
    return kNoSocket;
  }
  return socket;
}

Attempt ConnectAttempt(SocketHandle socket) {
  int error = 0;
  socklen_t length = sizeof error;
  // Reading SO_ERROR also clears it, so a failure is told once: the first Failed must be acted on.
  if (::getsockopt(static_cast<int>(socket), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
    return Attempt::Failed;
  }
  sockaddr_in peer{};
  length = sizeof peer;
  // No error may also mean no answer yet; getpeername succeeds only once a peer is connected.
  const bool connected =
      ::getpeername(static_cast<int>(socket), reinterpret_cast<sockaddr*>(&peer), &length) == 0;
  return connected ? Attempt::Connected : Attempt::Pending;
}

// MSG_NOSIGNAL: a peer gone must fail the send, not end the program by SIGPIPE.
std::ptrdiff_t SendSome(SocketHandle socket, std::string_view bytes) {
  const auto sent = ::send(static_cast<int>(socket), bytes.data(), bytes.size(), MSG_NOSIGNAL);
  if (sent >= 0) return sent;
  return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? kWouldBlock : kSocketFailed;
}

std::ptrdiff_t ReceiveSome(SocketHandle socket, char* buffer, std::size_t size) {
  const auto received = ::recv(static_cast<int>(socket), buffer, size, 0);
  if (received >= 0) return received;
  // An interrupted call has moved no bytes, so EINTR counts as kWouldBlock and the caller can
  // simply try again.
  return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? kWouldBlock : kSocketFailed;
}

bool ConnectionQuiet(SocketHandle socket) {
  char byte = 0;
  const auto peeked = ::recv(static_cast<int>(socket), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  // A peek of 1 is waiting data and 0 is a closed stream; neither is quiet.
  return peeked < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

void CloseSocket(SocketHandle socket) { ::close(static_cast<int>(socket)); }

}  // namespace tovinex
