/*
 * Carries out the same socket calls through Winsock, which reports errors by WSAGetLastError
 * instead of errno. SocketLibrary must have started the library before a socket is made and must
 * outlive its use; only FirstIpv4Address holds one itself. SOCKET values travel as SocketHandle
 * and are cast back at each call.
 */
#include "SocketCalls.h"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace tovinex {

SocketLibrary::SocketLibrary() {
  WSADATA data;
  // Winsock counts successful starts, and each needs one WSACleanup. Holders may therefore
  // overlap: the end of a lookup does not unload the library under a client still holding it. A
  // failed start is not counted, which started_ remembers.
  started_ = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

SocketLibrary::~SocketLibrary() {
  if (started_) ::WSACleanup();
}

// The library is held for the lookup itself, which may outlive the client
// that asked for it.
std::optional<std::uint32_t> FirstIpv4Address(const std::string& host, bool literalOnly) {
  // Declared first, so it is destroyed last, after freeaddrinfo has run.
  const SocketLibrary library;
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
  const SOCKET socket =
      ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (socket == INVALID_SOCKET) return kNoSocket;
  u_long nonBlocking = 1;
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = ::htons(port);
  peer.sin_addr.s_addr = address;
  // The socket is made non-blocking before connect, which would otherwise wait for the peer.
  // WSAEWOULDBLOCK is then the usual answer of an attempt under way, where POSIX systems say
  // EINPROGRESS.
  if (::ioctlsocket(socket, FIONBIO, &nonBlocking) != 0 ||
      (::connect(socket, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0 &&
       ::WSAGetLastError() != WSAEWOULDBLOCK)) {
    ::closesocket(socket);
    return kNoSocket;
  }
  return static_cast<SocketHandle>(socket);
}

// Winsock tells of a failed attempt by the socket's error or among a
// select's exceptions, as the system goes.
Attempt ConnectAttempt(SocketHandle socket) {
  const auto handle = static_cast<SOCKET>(socket);
  int error = 0;
  int length = sizeof error;
  if (::getsockopt(handle, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0 ||
      error != 0) {
    return Attempt::Failed;
  }
  fd_set writable, failed;
  FD_ZERO(&writable);
  FD_ZERO(&failed);
  FD_SET(handle, &writable);
  FD_SET(handle, &failed);
  const timeval now{0, 0};
  // The zero timeout makes select a mere look, and Winsock ignores its first argument. On return
  // each set holds only the sockets that are ready: in failed the attempt was refused, in writable
  // it succeeded, and in neither it is still pending.
  if (::select(0, nullptr, &writable, &failed, &now) == SOCKET_ERROR || FD_ISSET(handle, &failed)) {
    return Attempt::Failed;
  }
  return FD_ISSET(handle, &writable) ? Attempt::Connected : Attempt::Pending;
}

std::ptrdiff_t SendSome(SocketHandle socket, std::string_view bytes) {
  const int sent = ::send(static_cast<SOCKET>(socket), bytes.data(), static_cast<int>(bytes.size()), 0);
  if (sent != SOCKET_ERROR) return sent;
  return ::WSAGetLastError() == WSAEWOULDBLOCK ? kWouldBlock : kSocketFailed;
}

std::ptrdiff_t ReceiveSome(SocketHandle socket, char* buffer, std::size_t size) {
  const int received = ::recv(static_cast<SOCKET>(socket), buffer, static_cast<int>(size), 0);
  // A count of 0 passes through as the end of the stream, since SOCKET_ERROR is -1.
  if (received != SOCKET_ERROR) return received;
  return ::WSAGetLastError() == WSAEWOULDBLOCK ? kWouldBlock : kSocketFailed;
}

// Winsock has no per-call MSG_DONTWAIT; the socket never blocks, so a quiet
// connection answers the peek with WSAEWOULDBLOCK.
bool ConnectionQuiet(SocketHandle socket) {
  char byte = 0;
  const int peeked = ::recv(static_cast<SOCKET>(socket), &byte, 1, MSG_PEEK);
  // Waiting data gives 1 and a closed stream 0, so both count as not quiet, as does any other
  // error.
  return peeked == SOCKET_ERROR && ::WSAGetLastError() == WSAEWOULDBLOCK;
}

void CloseSocket(SocketHandle socket) { ::closesocket(static_cast<SOCKET>(socket)); }

}  // namespace tovinex
