// A counting X protocol proxy: it listens as a display of its own, forwards one client's
// connection to the real server, and tallies what passes: the client's requests by major opcode,
// and the replies, errors and events that come back.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

class XProxy {
 public:
  struct Counts {
    std::array<std::uint64_t, 256> requests{};  // by major opcode
    std::uint64_t replies = 0;
    std::uint64_t errors = 0;
    std::array<std::uint64_t, 128> events{};     // by event code, sent_event bit cleared
    std::array<std::uint64_t, 128> synthetic{};  // those of them that a client sent
    std::uint64_t Requests() const;
  };

  // Listens on a free display number of its own; `server_display` is ":N" of the real server.
  // Throws std::runtime_error on failure.
  explicit XProxy(const std::string& server_display);
  ~XProxy();
  XProxy(const XProxy&) = delete;
  XProxy& operator=(const XProxy&) = delete;

  const std::string& Display() const { return display_; }
  Counts Snapshot();
  void Reset();

 private:
  void Run();
  void FromClient(const char* data, std::size_t size);
  void FromServer(const char* data, std::size_t size);

  int number_ = -1;
  std::string display_;
  std::string server_socket_;
  int listen_fd_ = -1;
  int wake_[2] = {-1, -1};
  std::thread thread_;

  std::mutex mutex_;
  Counts counts_;
  // Parser state of each direction: what is buffered of the current message.
  std::string up_, down_;
  bool up_setup_done_ = false, down_setup_done_ = false;
  bool little_endian_ = true;
};
