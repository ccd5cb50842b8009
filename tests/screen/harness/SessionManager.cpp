/*
 * Runs a session manager inside the test process. The constructor opens the ICE sockets and starts
 * a thread whose loop polls them, and libICE hands incoming messages to the libSM callbacks, which
 * write into the per-client record under the mutex. The public orders only queue a closure and
 * wake that loop, so they return before anything has been sent, and a test polls the record for
 * the effect. A second, unrelated class offers a listening socket on which nothing is ever
 * accepted.
 */
#include "SessionManager.h"

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace screen {

// Created by Serve when a socket is accepted, with only `ice` set; NewClient fills in `sms` and
// `client` once the peer opens XSMP. The index stays valid for good, because clients_ only grows
// and an ended client keeps its entry.
struct SessionManager::Connection {
  SessionManager* manager = nullptr;
  IceConn ice = nullptr;
  SmsConn sms = nullptr;
  // SIZE_MAX fails every `client < clients_.size()` check, so a connection that never got as far
  // as XSMP changes no record.
  std::size_t client = SIZE_MAX;  // index in clients_, once the client speaks XSMP
  bool deaf = false;              // no longer read
};

namespace {

// libICE's own handler would end the test process when a client goes away.
void IgnoreIOError(IceConn) {}

// Any client on this machine's test sockets is welcome.
Bool AllowAnyHost(char*) {
  return True;
}

}  // namespace

// The libSM callbacks, as static members so that they may reach the manager's record.
struct Callbacks {
  using Connection = SessionManager::Connection;

  // Runs `change` with the mutex held, as Clients() may be copying from the test's thread. The
  // mutex is not recursive, so `change` must not call Order or Clients.
  template <class Change>
  static void Record(Connection* c, Change change) {
    std::lock_guard lock(c->manager->mutex_);
    if (c->client < c->manager->clients_.size()) change(c->manager->clients_[c->client]);
  }

  // libSM calls this from within IceProcessMessages and passes only the manager, so the connection
  // is found again by its IceConn. Returning 0 refuses the client.
  static Status NewClient(SmsConn sms, SmPointer data, unsigned long* mask, SmsCallbacks* cb,
                          char**) {
    auto* manager = static_cast<SessionManager*>(data);
    const IceConn ice = SmsGetIceConnection(sms);
    Connection* c = nullptr;
    for (Connection* each : manager->connections_)
      if (each->ice == ice) c = each;
    if (!c) return 0;
    c->sms = sms;
    {
      std::lock_guard lock(manager->mutex_);
      c->client = manager->clients_.size();
      manager->clients_.emplace_back();
    }
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask |
            SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask |
            SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
    // Each callback gets the Connection as its data. The empty ones take the message and do
    // nothing, while get_properties answers with an empty list, whatever the client has set.
    cb->register_client = {RegisterClient, c};
    cb->interact_request = {[](SmsConn, SmPointer, int) {}, c};
    cb->interact_done = {[](SmsConn, SmPointer, Bool) {}, c};
    cb->save_yourself_request = {[](SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}, c};
    cb->save_yourself_phase2_request = {[](SmsConn, SmPointer) {}, c};
    cb->save_yourself_done = {SaveYourselfDone, c};
    cb->close_connection = {CloseConnection, c};
    cb->set_properties = {SetProperties, c};
    cb->delete_properties = {DeleteProperties, c};
    cb->get_properties = {[](SmsConn s, SmPointer) { SmsReturnProperties(s, 0, nullptr); }, c};
    return 1;
  }

  // The callback owns `previous_id` and frees it. A client that asks to resume an earlier session
  // is accepted all the same, but under a new ID; returning 0 would reject the ID it sent.
  static Status RegisterClient(SmsConn sms, SmPointer data, char* previous_id) {
    std::free(previous_id);
    char* id = SmsGenerateClientID(sms);
    const std::string given = id ? id : "1screen-test-client";
    std::free(id);
    Record(static_cast<Connection*>(data), [&](SessionManager::Client& c) { c.id = given; });
    // libSM keeps a copy.
    SmsRegisterClientReply(sms, const_cast<char*>(given.c_str()));
    return 1;
  }

  static void SaveYourselfDone(SmsConn, SmPointer data, Bool success) {
    Record(static_cast<Connection*>(data),
           [&](SessionManager::Client& c) { ++(success ? c.saves_done : c.saves_failed); });
  }

  // Must not delete the Connection: this runs inside IceProcessMessages, and Serve still uses the
  // pointer when that call returns.
  static void CloseConnection(SmsConn, SmPointer data, int count, char** reasons) {
    SmFreeReasons(count, reasons);
    // The connection itself ends when its socket does, in Serve.
    Record(static_cast<Connection*>(data), [](SessionManager::Client& c) { c.gone = true; });
  }

  // A property that is set again replaces its old values. Values are copied by length, so embedded
  // zero bytes survive.
  static void SetProperties(SmsConn, SmPointer data, int count, SmProp** props) {
    Record(static_cast<Connection*>(data), [&](SessionManager::Client& c) {
      for (int i = 0; i < count; ++i) {
        std::vector<std::string> values;
        for (int v = 0; v < props[i]->num_vals; ++v) {
          const SmPropValue& value = props[i]->vals[v];
          const char* bytes = static_cast<const char*>(value.value);
          // The cast to unsigned char keeps high values positive: the byte 0xC8 is recorded as
          // "200", not "-56". A CARD8 value of any other length is kept as raw bytes.
          if (std::strcmp(props[i]->type, SmCARD8) == 0 && value.length == 1)
            values.push_back(std::to_string(static_cast<unsigned char>(bytes[0])));
          else
            values.emplace_back(bytes, value.length);
        }
        c.properties[props[i]->name] = values;
      }
    });
    // libSM hands over both the properties and the array, so they are freed here, once the record
    // has its copies.
    for (int i = 0; i < count; ++i) SmFreeProperty(props[i]);
    std::free(props);
  }

  // Only frees the names, which the callback owns; the record keeps the last values of a deleted
  // property.
  static void DeleteProperties(SmsConn, SmPointer, int count, char** names) {
    for (int i = 0; i < count; ++i) std::free(names[i]);
    std::free(names);
  }
};

SessionManager::SessionManager() {
  // A client that hangs up in the middle of a flood must not end the test process: libICE
  // writes with write(), which raises SIGPIPE on a closed connection.
  std::signal(SIGPIPE, SIG_IGN);
  IceSetIOErrorHandler(IgnoreIOError);
  char error[256] = "";
  if (!SmsInitialize("screen-tests", "1.0", Callbacks::NewClient, this, AllowAnyHost, sizeof error,
                     error))
    throw std::runtime_error(std::string("SmsInitialize: ") + error);
  IceListenObj* listeners = nullptr;
  if (!IceListenForConnections(&listen_count_, &listeners, sizeof error, error))
    throw std::runtime_error(std::string("IceListenForConnections: ") + error);
  listeners_ = listeners;
  for (int i = 0; i < listen_count_; ++i) IceSetHostBasedAuthProc(listeners[i], AllowAnyHost);
  char* ids = IceComposeNetworkIdList(listen_count_, listeners);
  address_ = ids;
  std::free(ids);
  wake_fd_ = eventfd(0, EFD_CLOEXEC);
  // Started last, because Serve reads the listeners, their count and wake_fd_ without a lock.
  thread_ = std::thread([this] { Serve(); });
}

// Stopping goes through Order so that it also wakes the poll. Only after the join may this thread
// make ICE calls and walk connections_.
SessionManager::~SessionManager() {
  Order([this] { stopping_ = true; });
  thread_.join();
  for (Connection* c : connections_) {
    if (c->sms) SmsCleanUp(c->sms);
    // Without this, IceCloseConnection may negotiate the shutdown with the peer instead of closing
    // at once.
    IceSetShutdownNegotiation(c->ice, False);
    IceCloseConnection(c->ice);
    delete c;
  }
  IceFreeListenObjs(listen_count_, static_cast<IceListenObj*>(listeners_));
  close(wake_fd_);
}

std::vector<SessionManager::Client> SessionManager::Clients() const {
  std::lock_guard lock(mutex_);
  return clients_;
}

// The eventfd keeps its count until it is read, so an order queued while the thread is busy is not
// lost. Three orders may wake it once, with a count of 3, and are then all taken together.
void SessionManager::Order(std::function<void()> order) {
  {
    std::lock_guard lock(mutex_);
    orders_.push_back(std::move(order));
  }
  const std::uint64_t one = 1;
  [[maybe_unused]] auto n = write(wake_fd_, &one, sizeof one);
}

void SessionManager::SaveYourself(bool shutdown) {
  Order([this, shutdown] {
    for (Connection* c : connections_)
      if (c->sms) SmsSaveYourself(c->sms, SmSaveGlobal, shutdown, SmInteractStyleAny, False);
  });
}

void SessionManager::Die() {
  Order([this] {
    for (Connection* c : connections_)
      if (c->sms) SmsDie(c->sms);
  });
}

// Marks the clients as gone itself, since Serve will not poll these sockets again. The listeners
// stay open, so new clients can still connect.
void SessionManager::CloseConnections() {
  Order([this] {
    for (Connection* c : connections_) {
      if (c->sms) SmsCleanUp(c->sms);
      IceSetShutdownNegotiation(c->ice, False);
      IceCloseConnection(c->ice);
      {
        std::lock_guard lock(mutex_);
        if (c->client < clients_.size()) clients_[c->client].gone = true;
      }
      delete c;
    }
    connections_.clear();
  });
}

void SessionManager::SendRaw(const std::string& bytes) {
  Order([this, bytes] {
    for (Connection* c : connections_) {
      if (!c->sms) continue;
      c->deaf = true;
      // The raw bytes bypass libICE's buffer; without the flush they could overtake messages still
      // waiting in it. As a deaf connection is not polled, its client's hanging up goes unrecorded
      // until CloseConnections.
      IceFlush(c->ice);
      [[maybe_unused]] auto n = write(IceConnectionNumber(c->ice), bytes.data(), bytes.size());
    }
  });
}

void SessionManager::FloodUnread(int count) {
  Order([this, count] {
    for (Connection* c : connections_) {
      if (!c->sms) continue;
      c->deaf = true;
      const int fd = IceConnectionNumber(c->ice);
      // Never blocked for long by a client that stops reading: this thread must go on.
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      for (int i = 0; i < count; ++i) {
        pollfd p{fd, POLLOUT, 0};
        // Waits up to 2 seconds for room before each message. The first timeout ends this client's
        // flood, so a stalled client costs one wait and not `count` of them.
        if (poll(&p, 1, 2000) != 1 || (p.revents & (POLLERR | POLLHUP))) break;
        SmsSaveYourself(c->sms, SmSaveLocal, False, SmInteractStyleNone, False);
      }
    }
  });
}

// Each pass rebuilds the poll set: the wake descriptor, then the listeners, then the connections
// that are not deaf. `polled` runs parallel to that last part: with two listeners `first` is 3,
// and fds[4] belongs to polled[1].
void SessionManager::Serve() {
  auto* listeners = static_cast<IceListenObj*>(listeners_);
  for (;;) {
    std::vector<pollfd> fds{{wake_fd_, POLLIN, 0}};
    for (int i = 0; i < listen_count_; ++i)
      fds.push_back({IceGetListenConnectionNumber(listeners[i]), POLLIN, 0});
    std::vector<Connection*> polled;
    for (Connection* c : connections_) {
      if (c->deaf) continue;
      fds.push_back({IceConnectionNumber(c->ice), POLLIN, 0});
      polled.push_back(c);
    }
    if (poll(fds.data(), fds.size(), -1) < 0) continue;

    if (fds[0].revents) {
      std::uint64_t count = 0;
      [[maybe_unused]] auto n = read(wake_fd_, &count, sizeof count);
      std::vector<std::function<void()>> orders;
      {
        std::lock_guard lock(mutex_);
        // Swapped out so that the orders run with the mutex free; CloseConnections' order locks it
        // itself and would deadlock otherwise.
        orders.swap(orders_);
      }
      for (auto& order : orders) order();
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      continue;  // the orders may have ended connections that the rest of fds names
    }
    for (int i = 0; i < listen_count_; ++i) {
      if (!fds[1 + i].revents) continue;
      IceAcceptStatus status;
      if (const IceConn ice = IceAcceptConnection(listeners[i], &status))
        connections_.push_back(new Connection{this, ice, nullptr, SIZE_MAX, false});
    }
    const std::size_t first = 1 + listen_count_;
    std::vector<Connection*> ended;
    for (std::size_t i = first; i < fds.size(); ++i) {
      if (!fds[i].revents) continue;
      Connection* c = polled[i - first];
      const IceProcessMessagesStatus status = IceProcessMessages(c->ice, nullptr, nullptr);
      if (status == IceProcessMessagesSuccess) continue;
      // Only an I/O error leaves the connection for us to close. When libICE reports it closed,
      // the IceConn is already freed and must not be touched.
      if (status == IceProcessMessagesIOError) {
        if (c->sms) SmsCleanUp(c->sms);
        IceSetShutdownNegotiation(c->ice, False);
        IceCloseConnection(c->ice);
      }
      ended.push_back(c);
    }
    // Deleted only after the loop above.
    for (Connection* c : ended) {
      {
        std::lock_guard lock(mutex_);
        if (c->client < clients_.size()) clients_[c->client].gone = true;
      }
      std::erase(connections_, c);
      delete c;
    }
  }
}

SilentPeer::SilentPeer() {
  // The process ID and the object's address keep the paths of peers apart, across processes and
  // within one.
  path_ = std::filesystem::temp_directory_path() /
          ("silent-session-manager-" + std::to_string(getpid()) + "-" +
           std::to_string(reinterpret_cast<std::uintptr_t>(this)));
  fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
  if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(fd_, 16) != 0)
    throw std::runtime_error("cannot listen on " + path_.string());
  char host[256] = "";
  gethostname(host, sizeof host - 1);
  address_ = std::string("local/") + host + ":" + path_.string();
}

SilentPeer::~SilentPeer() {
  if (fd_ >= 0) close(fd_);
  // Closing a Unix socket leaves its file in place.
  std::filesystem::remove(path_);
}

}  // namespace screen
