#pragma once

#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovinex {

// The system's socket calls of the HTTP client: IPv4 TCP sockets that never
// block, watched by QSocketNotifier.
using SocketHandle = qintptr;
inline constexpr SocketHandle kNoSocket = -1;

// Holds the system's socket library for as long as it lives (WS2_32.DLL on
// Windows; nothing to hold on POSIX systems).
class SocketLibrary {
 public:
  SocketLibrary();
  ~SocketLibrary();
  SocketLibrary(const SocketLibrary&) = delete;
  SocketLibrary& operator=(const SocketLibrary&) = delete;

 private:
  [[maybe_unused]] bool started_ = false;  // POSIX has nothing to start
};

// The first IPv4 address of host, in network byte order; nothing when it has
// none. With literalOnly, only an address written out is taken and nothing
// is asked of DNS; otherwise it may wait as long as the system's resolver
// does, so it runs off the UI thread, and holds the socket library itself.
std::optional<std::uint32_t> FirstIpv4Address(const std::string& host, bool literalOnly);

// A socket that has begun connecting to address:port; it is writable once
// the attempt has ended either way. kNoSocket when it could not even begin.
SocketHandle StartConnecting(std::uint32_t address, std::uint16_t port);
enum class Attempt { Pending, Connected, Failed };
// Where the attempt is; it may still be pending when the socket is said to be
// writable, as a notice of an earlier socket of the same handle may come late.
Attempt ConnectAttempt(SocketHandle socket);

inline constexpr std::ptrdiff_t kWouldBlock = -1;
inline constexpr std::ptrdiff_t kSocketFailed = -2;
// The count of bytes sent, kWouldBlock or kSocketFailed.
std::ptrdiff_t SendSome(SocketHandle socket, std::string_view bytes);
// The count of bytes read into buffer, 0 at the end of the stream,
// kWouldBlock or kSocketFailed (a reset among them).
std::ptrdiff_t ReceiveSome(SocketHandle socket, char* buffer, std::size_t size);
// True while the peer has neither sent anything nor closed the connection,
// asked without reading from it.
bool ConnectionQuiet(SocketHandle socket);
void CloseSocket(SocketHandle socket);

}  // namespace tovinex
