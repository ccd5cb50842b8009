// A small X session manager of the tests' own, on libSM's server side: it accepts clients on
// a listening ICE socket, records what each registers and answers, and on the test's word sends
// SaveYourself or Die, or closes its end of every connection.
//
// libICE is not thread-safe, so every ICE and SM call runs on one thread of its own, which polls
// the listening sockets, the connections and a descriptor that wakes it for the test's orders.
// The test reads what happened through Clients(), which copies the record under a lock.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace screen {

class SessionManager {
 public:
  struct Client {
    std::string id;  // the client ID handed out at registration
    // Each property's values as text; a CARD8 value as its number.
    std::map<std::string, std::vector<std::string>> properties;
    int saves_done = 0;    // SaveYourselfDone with success
    int saves_failed = 0;  // SaveYourselfDone without
    bool gone = false;     // the connection has ended, by either side
  };

  // Listens and starts serving; throws std::runtime_error on failure.
  SessionManager();
  ~SessionManager();
  SessionManager(const SessionManager&) = delete;
  SessionManager& operator=(const SessionManager&) = delete;

  // The value for SESSION_MANAGER.
  const std::string& Address() const { return address_; }
  std::vector<Client> Clients() const;

  // To every client still connected.
  void SaveYourself(bool shutdown);
  void Die();
  void CloseConnections();
  // Hostile orders, after which the manager no longer reads the connections: `bytes` as they
  // are, or up to `count` SaveYourself messages as fast as the client reads them.
  void SendRaw(const std::string& bytes);
  void FloodUnread(int count);

  struct Connection;  // one client's ICE and SM connection, for the callbacks

 private:
  void Serve();
  void Order(std::function<void()> order);

  std::string address_;
  int listen_count_ = 0;
  void* listeners_ = nullptr;  // IceListenObj*
  int wake_fd_ = -1;

  mutable std::mutex mutex_;  // guards what follows, shared with the serving thread
  std::vector<std::function<void()>> orders_;
  bool stopping_ = false;
  std::vector<Client> clients_;

  // Only the serving thread touches these.
  std::vector<Connection*> connections_;

  std::thread thread_;
  friend struct Callbacks;
};

// A socket that accepts connections and never says a word: a session manager that hangs, as
// SESSION_MANAGER names it. The kernel completes each connection without an accept.
class SilentPeer {
 public:
  SilentPeer();  // throws std::runtime_error on failure
  ~SilentPeer();
  SilentPeer(const SilentPeer&) = delete;
  SilentPeer& operator=(const SilentPeer&) = delete;
  const std::string& Address() const { return address_; }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
  std::string address_;
};

}  // namespace screen
