/*
 * Receives decimal numbers as local datagrams and turns them into queue messages, and holds the
 * sending side too. An opened socket can be waited on with WaitForPost and emptied with
 * DrainPostSocket, which queues only what ParsePostedNumber accepts. An fd of -1 marks a closed
 * socket, on which closing, draining and waiting do nothing.
 */
#include "platform/post_socket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/process.h"

namespace {

bool FillAddress(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  // The path must be shorter than sun_path, so that a zero byte from the memset remains to end it.
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.data(), path.size());
  return true;
}

}  // namespace

PostSocket::~PostSocket() { ClosePostSocket(*this); }

bool OpenPostSocket(PostSocket& socket) {
  ClosePostSocket(socket);
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // Several engines may live in one process (tests), and a crashed run may
  // have left a socket file behind: take the first free name.
  const std::string base = RuntimeFolder() + "/window-" + std::to_string(getpid()) + "-";
  for (int n = 0; n < 100; ++n) {
    const std::string path = base + std::to_string(n) + ".sock";
    sockaddr_un address;
    if (!FillAddress(path, address)) break;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      socket.fd = fd;
      socket.path = path;
      return true;
    }
    // Only a name already in use is worth trying the next number for.
    if (errno != EADDRINUSE) break;
  }
  close(fd);
  return false;
}

void ClosePostSocket(PostSocket& socket) {
  if (socket.fd < 0) return;
  close(socket.fd);
  // Closing a bound socket leaves its file on disk, so the file is removed separately.
  unlink(socket.path.c_str());
  socket.fd = -1;
  socket.path.clear();
}

int32_t ParsePostedNumber(const char* text, size_t size) {
  while (size > 0 && (text[size - 1] == '\n' || text[size - 1] == '\r')) --size;
  // Five digits are enough for the upper limit 32767 and keep value from overflowing. "1034" with
  // a line end gives 1034; "80" is below 1024 and gives 0, as does an empty text.
  if (size == 0 || size > 5) return 0;
  int32_t value = 0;
  for (size_t i = 0; i < size; ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    value = value * 10 + (text[i] - '0');
  }
  return value >= kFirstUserMessage && value <= kLastUserMessage ? value : 0;
}

void DrainPostSocket(PostSocket& socket, MessageQueue& queue) {
  if (socket.fd < 0) return;
  // A bounded number per call, so that a flood cannot stall the engine.
  for (int i = 0; i < 64; ++i) {
    char datagram[32];
    const ssize_t n = recv(socket.fd, datagram, sizeof datagram, 0);
    // The socket is non-blocking, so recv also fails once nothing is left, which ends the drain.
    // An interrupted call uses up one of the 64 turns.
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    const int32_t id = ParsePostedNumber(datagram, static_cast<size_t>(n));
    if (id != 0) queue.post(Message{MsgId::User, 0, 0, id});
  }
}

void WaitForPost(const PostSocket& socket, int ms) {
  if (socket.fd < 0 || ms <= 0) return;
  pollfd entry{socket.fd, POLLIN, 0};
  // The result is not needed: after a timeout or a signal the caller just goes on, and a datagram
  // stays in the socket until DrainPostSocket reads it.
  poll(&entry, 1, ms);
}

bool SendPost(const std::string& path, int32_t id, std::string& error) {
  sockaddr_un address;
  if (!FillAddress(path, address)) {
    error = "bad socket path: " + path;
    return false;
  }
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  const std::string text = std::to_string(id);
  const ssize_t sent = sendto(fd, text.data(), text.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address),
                              sizeof address);
  // close may change errno, so the error of sendto is kept for the message below.
  const int saved = errno;
  close(fd);
  if (sent != static_cast<ssize_t>(text.size())) {
    error = path + ": " + std::strerror(saved);
    return false;
  }
  return true;
}
