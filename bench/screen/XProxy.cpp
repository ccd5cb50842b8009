/*
 * Relays bytes between one X client and the real server over Unix sockets and counts the messages
 * passing either way. The constructor claims a display number and starts a thread whose poll loop
 * hands what it reads to FromClient or FromServer, then writes it on unchanged. A read may end in
 * the middle of a message, so these two keep the unfinished rest in up_ and down_. mutex_ guards
 * the counts and this parser state, which lets another thread call Snapshot and Reset while
 * traffic flows.
 */
#include "XProxy.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

// Rounds up to a multiple of 4: 18 gives 20, 20 stays 20.
constexpr std::size_t Pad4(std::size_t n) {
  return (n + 3) & ~std::size_t{3};
}

sockaddr_un UnixAddress(const std::string& path) {
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
  return a;
}

// A stream socket may take part of the data, so the rest is offered again. False makes Run drop
// both connections.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Reads numbers of the wire in the byte order the client chose at connection set-up.
struct TWire {
  // Both members are references, so a TWire sees a byte order that is set after it was made;
  // FromClient relies on this. Indexes are not checked: callers compare the buffered length first.
  const std::string& bytes;
  const bool& littleEndian;  // set once the set-up has been seen
  unsigned u8(std::size_t at) const { return static_cast<unsigned char>(bytes[at]); }
  unsigned u16(std::size_t at) const {
    return littleEndian ? u8(at) | u8(at + 1) << 8 : u8(at) << 8 | u8(at + 1);
  }
  // The bytes 01 02 00 00 read as 0x00000201 in little-endian order and as 0x01020000 in
  // big-endian order.
  std::uint32_t u32(std::size_t at) const {
    return littleEndian ? u16(at) | std::uint32_t(u16(at + 2)) << 16
                        : std::uint32_t(u16(at)) << 16 | u16(at + 2);
  }
};

}  // namespace

std::uint64_t XProxy::Counts::Requests() const {
  std::uint64_t sum = 0;
  for (auto n : requests) sum += n;
  return sum;
}

XProxy::XProxy(const std::string& server_display) {
  server_socket_ = "/tmp/.X11-unix/X" + server_display.substr(1);
  // Claim a display number the way X servers do, with a lock file, so that no Xvfb started
  // meanwhile takes the same one.
  for (int n = 900; n < 1000 && listen_fd_ < 0; ++n) {
    const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
    // O_EXCL makes the test and the claim one step: an existing lock file fails the open, and the
    // next number is tried.
    const int fd = open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0444);
    if (fd < 0) continue;
    char pid[16];
    const int len = std::snprintf(pid, sizeof pid, "%10d\n", static_cast<int>(getpid()));
    [[maybe_unused]] auto written = write(fd, pid, static_cast<std::size_t>(len));
    close(fd);
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(n);
    const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un a = UnixAddress(path);
    if (bind(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0 && listen(s, 1) == 0) {
      listen_fd_ = s;
      number_ = n;
    } else {
      close(s);
      unlink(lock.c_str());
    }
  }
  if (listen_fd_ < 0) throw std::runtime_error("no free display number for the proxy");
  display_ = ":" + std::to_string(number_);
  if (pipe2(wake_, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  // Started last, because Run uses the listening socket, the server's path and the pipe.
  thread_ = std::thread([this] { Run(); });
}

XProxy::~XProxy() {
  // The poll in Run has no timeout; this byte ends it. The join comes before the closes because
  // the thread still uses those descriptors.
  [[maybe_unused]] auto n = write(wake_[1], "x", 1);
  thread_.join();
  close(listen_fd_);
  close(wake_[0]);
  close(wake_[1]);
  unlink(("/tmp/.X11-unix/X" + std::to_string(number_)).c_str());
  unlink(("/tmp/.X" + std::to_string(number_) + "-lock").c_str());
}

XProxy::Counts XProxy::Snapshot() {
  std::lock_guard lock(mutex_);
  return counts_;
}

void XProxy::Reset() {
  std::lock_guard lock(mutex_);
  // The parser state stays, so a message half received at this moment is counted after the reset.
  counts_ = Counts{};
}

void XProxy::Run() {
  // One client at a time: the program under measurement.
  int client = -1, server = -1;
  char buf[1 << 16];
  for (;;) {
    // The second slot is the listening socket until a client is connected, then that client; a
    // further one waits in the backlog meanwhile.
    pollfd fds[3] = {
        {wake_[0], POLLIN, 0}, {client < 0 ? listen_fd_ : client, POLLIN, 0}, {server, POLLIN, 0}};
    if (poll(fds, server < 0 ? 2 : 3, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents) break;
    if (client < 0) {
      if (!(fds[1].revents & POLLIN)) continue;
      client = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      const sockaddr_un a = UnixAddress(server_socket_);
      if (connect(server, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        close(client);
        close(server);
        client = server = -1;
      }
      // Bytes left over from the previous connection would shift the parsing of the next one. The
      // counts carry on across connections.
      std::lock_guard lock(mutex_);
      up_.clear();
      down_.clear();
      up_setup_done_ = down_setup_done_ = false;
      continue;
    }
    bool closed = false;
    for (int i : {1, 2}) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n <= 0) {
        closed = true;
        break;
      }
      const auto size = static_cast<std::size_t>(n);
      if (i == 1) {
        // Parsed before it is forwarded, so the byte order is known before the server can answer
        // the set-up.
        FromClient(buf, size);
        closed = !WriteAll(server, buf, size);
      } else {
        FromServer(buf, size);
        closed = !WriteAll(client, buf, size);
      }
      if (closed) break;
    }
    if (closed) {
      close(client);
      close(server);
      client = server = -1;
    }
  }
  if (client >= 0) close(client);
  if (server >= 0) close(server);
}

// The wire format is the core protocol's (X Window System Protocol, sections 8 and 10):
// requests carry their length in 4-byte units at bytes 2-3, or, with BIG-REQUESTS, 0 there and
// a 32-bit length at bytes 4-7; replies and GenericEvents carry 32 bytes plus a 32-bit length in
// 4-byte units at bytes 4-7; every other event and error is 32 bytes.
void XProxy::FromClient(const char* data, std::size_t size) {
  std::lock_guard lock(mutex_);
  up_.append(data, size);
  const TWire wire{up_, little_endian_};
  std::size_t at = 0;
  for (;;) {
    const std::size_t left = up_.size() - at;
    if (!up_setup_done_) {
      if (left < 12) break;
      little_endian_ = up_[at] == 'l';
      // With an 18-byte authorization name and 16 bytes of data, the set-up takes 12 + 20 + 16 =
      // 48 bytes.
      const std::size_t total = 12 + Pad4(wire.u16(at + 6)) + Pad4(wire.u16(at + 8));
      if (left < total) break;
      at += total;
      up_setup_done_ = true;
      continue;
    }
    if (left < 4) break;
    std::size_t total = 4 * static_cast<std::size_t>(wire.u16(at + 2));
    if (total == 0) {
      if (left < 8) break;
      total = 4 * static_cast<std::size_t>(wire.u32(at + 4));
    }
    // A total of 0, from an extended length of 0, would leave `at` in place and the loop would
    // never end.
    if (total < 4 || left < total) break;
    ++counts_.requests[wire.u8(at)];
    at += total;
  }
  // The unfinished message now starts at index 0, where the next call begins.
  up_.erase(0, at);
}

void XProxy::FromServer(const char* data, std::size_t size) {
  std::lock_guard lock(mutex_);
  down_.append(data, size);
  const TWire wire{down_, little_endian_};
  std::size_t at = 0;
  for (;;) {
    const std::size_t left = down_.size() - at;
    if (!down_setup_done_) {
      if (left < 8) break;
      const std::size_t total = 8 + 4 * static_cast<std::size_t>(wire.u16(at + 6));
      if (left < total) break;
      at += total;
      down_setup_done_ = true;
      continue;
    }
    if (left < 32) break;
    // The top bit marks an event sent by a client: 0x96 is event 22 with that bit set, and counts
    // in both events[22] and synthetic[22].
    const unsigned code = wire.u8(at) & 0x7f;
    std::size_t total = 32;
    // A reply with length 2 takes 32 + 8 = 40 bytes. Code 35 is GenericEvent.
    if (wire.u8(at) == 1 || code == 35) total += 4 * static_cast<std::size_t>(wire.u32(at + 4));
    if (left < total) break;
    if (wire.u8(at) == 0)
      ++counts_.errors;
    else if (wire.u8(at) == 1)
      ++counts_.replies;
    else {
      ++counts_.events[code];
      if (wire.u8(at) & 0x80) ++counts_.synthetic[code];
    }
    at += total;
  }
  down_.erase(0, at);
}
