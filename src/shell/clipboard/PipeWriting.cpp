/*
 * Writes without blocking and, when the pipe is full, polls for room until one deadline covering
 * the whole text.
 */
#include "PipeWriting.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace tovinex {

bool WriteToReader(int fd, std::string_view bytes, std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  const int flags = ::fcntl(fd, F_GETFL);
  // Without O_NONBLOCK a write to a full pipe would block past the deadline.
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return false;
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
    if (wrote > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(wrote));
      continue;
    }
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return false;
    pollfd room{fd, POLLOUT, 0};
    int ready = 0;
    do {
      // Rounded up, so 0.4 ms left still waits 1 ms instead of counting as none.
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      // A negative timeout would make poll wait for ever.
      if (left.count() <= 0) return false;
      ready = ::poll(&room, 1, static_cast<int>(left.count()));
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0 || !(room.revents & POLLOUT)) return false;
  }
  return true;
}

}  // namespace tovinex
