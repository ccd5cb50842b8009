// Session management: registering with the session manager, answering it, and letting it go.
#include "X11Session.h"

#include <X11/ICE/ICElib.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <pthread.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>

#include "vcl/Classes.h"

namespace vcl::x11 {

using namespace std::chrono_literals;

// How long the session manager has to answer the registration, and to send the rest of a
// message once it has begun one.
constexpr auto kPatience = 1s;
// No message of a session manager to its client comes near this; a length past it is a lie.
constexpr std::size_t kLargestMessage = std::size_t{64} * 1024;
// Messages handled at one turn of the loop, so that a flood cannot starve the window.
constexpr int kMessagesPerTurn = 64;

struct TSessionClient::TShared {
  std::mutex Mutex;  // guards the results and Abandoned, while the thread runs
  bool Done = false;
  bool Abandoned = false;
  SmcConn Connection = nullptr;
  std::string ClientId;
  std::string Error;       // why there is no connection
  int Wake[2] = {-1, -1};  // written once the registration is done
  std::atomic<bool> Ended = false;
  ~TShared() {
    for (const int fd : Wake)
      if (fd >= 0) close(fd);
  }
};

namespace {

// Set by the handlers below, which run inside libICE and libSM and so must not close the
// connection themselves; the client drops it once they have returned.
std::atomic<bool> gConnectionBroken = false;
std::atomic<bool> gWriteWouldBlock = false;

// libICE's own handler ends the process with exit code 1 when the session manager goes away.
void OnIceIOError(IceConn) {
  if (errno == EAGAIN || errno == EWOULDBLOCK) gWriteWouldBlock = true;
  gConnectionBroken = true;
}

// The default handlers print several lines and exit on a fatal protocol error.
void OnIceError(IceConn, Bool, int, unsigned long, int, int severity, IcePointer) {
  if (severity != IceCanContinue) gConnectionBroken = true;
}
void OnSmcError(SmcConn, Bool, int, unsigned long, int, int severity, SmPointer) {
  if (severity != IceCanContinue) gConnectionBroken = true;
}

void OnSaveYourself(SmcConn connection, SmPointer, int, Bool, int, Bool) {
  // Nothing to save and nothing to ask the user.
  SmcSaveYourselfDone(connection, True);
}
void OnDie(SmcConn, SmPointer shared) {
  static_cast<TSessionClient::TShared*>(shared)->Ended = true;
}
// The program keeps no state that a save could have frozen, so there is nothing to resume.
void OnSaveComplete(SmcConn, SmPointer) {}
void OnShutdownCancelled(SmcConn, SmPointer) {}

std::string UserName() {
  if (const passwd* user = getpwuid(getuid())) return user->pw_name;
  return std::to_string(getuid());
}

std::string ThisHost() {
  char name[256] = "";
  gethostname(name, sizeof name - 1);
  return name;
}

// The address as one line may quote it: a variable can hold any amount of text.
std::string Shown(std::string_view address) {
  constexpr std::size_t kLongest = 80;
  if (address.size() <= kLongest) return std::string(address);
  return std::string(address.substr(0, kLongest)) + "...";
}

// Whether something accepts connections on the Unix socket at `path`, under its abstract name
// (which the transport tries first) or in the file system.
bool UnixListens(const std::string& path) {
  for (const bool abstract : {true, false}) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;
    if (path.size() + offset >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    const auto size =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
    const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    // A full backlog (EAGAIN) is a listener all the same.
    const bool listens =
        connect(s, reinterpret_cast<const sockaddr*>(&address), size) == 0 || errno == EAGAIN;
    close(s);
    if (listens) return true;
  }
  return false;
}

// Whether something accepts TCP connections at host:port, asked without libICE, which tries a
// refused address six times a second apart.
bool TcpListens(const std::string& host, const std::string& port) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return false;
  bool listens = false;
  for (const addrinfo* a = found; a && !listens; a = a->ai_next) {
    const int s = socket(a->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0) continue;
    if (connect(s, a->ai_addr, a->ai_addrlen) == 0) {
      listens = true;
    } else if (errno == EINPROGRESS) {
      pollfd p{s, POLLOUT, 0};
      int error = 0;
      socklen_t size = sizeof error;
      listens = poll(&p, 1, 100) == 1 && getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &size) == 0 &&
                error == 0;
    }
    close(s);
  }
  freeaddrinfo(found);
  return listens;
}

// The addresses of the list ("transport/host:address", comma-separated) that may be reached.
// libICE pauses a second before it gives up on a Unix socket that nobody listens on, and the
// transport layer prints a line of its own for a transport it does not know, for a host it
// cannot resolve or that is too long, and for a Unix socket on another host; a session manager
// that has gone leaves such an address behind in every shell of its session.
std::string ReachableAddresses(std::string_view list) {
  constexpr std::size_t kLongestHost = 253;  // as DNS allows
  const std::string thisHost = ThisHost();
  std::string reachable;
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    const std::string_view id = list.substr(0, comma);
    list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
    const std::size_t slash = id.find('/');
    if (slash == std::string_view::npos) continue;
    const std::string_view transport = id.substr(0, slash);
    const bool local = transport == "local" || transport == "unix";
    // A path may hold colons, an IPv6 host does.
    const std::size_t colon = local ? id.find(':', slash) : id.rfind(':');
    if (colon == std::string_view::npos || colon < slash) continue;
    std::string host(id.substr(slash + 1, colon - slash - 1));
    const std::string address(id.substr(colon + 1));
    if (host.size() > kLongestHost) continue;
    if (local) {
      if (!host.empty() && host != thisHost) continue;
      if (!UnixListens(address)) continue;
    } else if (transport == "tcp" || transport == "inet" || transport == "inet6") {
      if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
      }
      if (!TcpListens(host, address)) continue;
    } else {
      continue;
    }
    if (!reachable.empty()) reachable += ',';
    reachable += id;
  }
  return reachable;
}

void SetProperties(SmcConn connection) {
  // The program takes no arguments, so its name is the whole command line.
  std::string program = program_invocation_name;
  std::string user = UserName();
  char restartStyle = SmRestartNever;
  SmPropValue programValue{static_cast<int>(program.size()), program.data()};
  SmPropValue userValue{static_cast<int>(user.size()), user.data()};
  SmPropValue styleValue{1, &restartStyle};
  char cloneName[] = SmCloneCommand, programName[] = SmProgram, restartName[] = SmRestartCommand,
       userName[] = SmUserID, styleName[] = SmRestartStyleHint;
  char list[] = SmLISTofARRAY8, array[] = SmARRAY8, card[] = SmCARD8;
  SmProp clone{cloneName, list, 1, &programValue};
  SmProp programProp{programName, array, 1, &programValue};
  SmProp restart{restartName, list, 1, &programValue};
  SmProp userProp{userName, array, 1, &userValue};
  SmProp style{styleName, card, 1, &styleValue};
  SmProp* properties[] = {&clone, &programProp, &restart, &userProp, &style};
  SmcSetProperties(connection, static_cast<int>(std::size(properties)), properties);
}

// The registering thread: everything here may block for as long as the session manager likes.
// std::thread keeps its own copies of the arguments for as long as it runs.
void Register(const std::shared_ptr<TSessionClient::TShared>& shared, const std::string& address) {
  SmcConn connection = nullptr;
  std::string clientId, error;
  std::string reachable = ReachableAddresses(address);
  if (reachable.empty()) {
    error = "nothing listens there";
  } else {
    SmcCallbacks callbacks{};
    callbacks.save_yourself = {OnSaveYourself, shared.get()};
    callbacks.die = {OnDie, shared.get()};
    callbacks.save_complete = {OnSaveComplete, shared.get()};
    callbacks.shutdown_cancelled = {OnShutdownCancelled, shared.get()};
    char* id = nullptr;
    char reason[256] = "";
    connection = SmcOpenConnection(reachable.data(), nullptr, SmProtoMajor, SmProtoMinor,
                                   SmcSaveYourselfProcMask | SmcDieProcMask |
                                       SmcSaveCompleteProcMask | SmcShutdownCancelledProcMask,
                                   &callbacks, nullptr, &id, sizeof reason, reason);
    if (!connection) error = *reason ? reason : "it cannot be reached";
    if (id) {
      clientId = id;
      std::free(id);
    }
    if (connection) SetProperties(connection);
  }
  bool abandoned = false;
  {
    std::lock_guard lock(shared->Mutex);
    abandoned = shared->Abandoned;
    if (!abandoned) {
      shared->Done = true;
      shared->Connection = connection;
      shared->ClientId = clientId;
      shared->Error = error;
    }
  }
  if (abandoned) {
    // The client has gone on without it; nobody else touches libICE by now.
    if (connection) SmcCloseConnection(connection, 0, nullptr);
    return;
  }
  const char done = 1;
  [[maybe_unused]] const auto written = write(shared->Wake[1], &done, 1);
}

}  // namespace

TSessionClient::TSessionClient() {
  const char* address = std::getenv("SESSION_MANAGER");
  if (!address || !*address) return;
  FAddress = Shown(address);
  IceSetIOErrorHandler(OnIceIOError);
  IceSetErrorHandler(OnIceError);
  SmcSetErrorHandler(OnSmcError);
  FShared = std::make_shared<TShared>();
  if (pipe2(FShared->Wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    ReportError("going on without the session manager \"" + FAddress +
                "\": " + std::strerror(errno));
    FShared.reset();
    return;
  }
  // The thread takes no signal: the loop reads them.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  try {
    std::thread(Register, FShared, std::string(address)).detach();
    FRegistering = true;
    FGiveUpAt = std::chrono::steady_clock::now() + kPatience;
  } catch (const std::system_error& error) {
    ReportError("going on without the session manager \"" + FAddress + "\": " + error.what());
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

TSessionClient::~TSessionClient() {
  if (FRegistering) {
    std::lock_guard lock(FShared->Mutex);
    FShared->Abandoned = true;
    // A registration that has just completed is the client's to close.
    if (FShared->Done && FShared->Connection) {
      FConnection = FShared->Connection;
      FShared->Connection = nullptr;
    }
  }
  if (FConnection) SmcCloseConnection(FConnection, 0, nullptr);
}

bool TSessionClient::ClientIdArrived() {
  const bool registered = FRegistered;
  FRegistered = false;
  return registered;
}

int TSessionClient::Descriptor() const {
  if (FRegistering) return FShared->Wake[0];
  // While a message is incomplete the descriptor stays readable; Deadline looks again.
  if (!FConnection || FIncompleteSince) return -1;
  return IceConnectionNumber(SmcGetIceConnection(FConnection));
}

std::optional<TSessionClient::TTimePoint> TSessionClient::Deadline() const {
  if (FRegistering) return FGiveUpAt;
  if (FConnection && FIncompleteSince) {
    return std::min(*FIncompleteSince + kPatience, std::chrono::steady_clock::now() + 20ms);
  }
  return std::nullopt;
}

void TSessionClient::Process() {
  if (FRegistering) {
    bool done = false, abandoned = false;
    {
      std::lock_guard lock(FShared->Mutex);
      done = FShared->Done;
      abandoned = !done && std::chrono::steady_clock::now() >= FGiveUpAt;
      FShared->Abandoned = abandoned;
    }
    if (done) {
      Adopt();
    } else if (abandoned) {
      FRegistering = false;
      ReportError("going on without the session manager \"" + FAddress +
                  "\": it did not answer within a second");
    }
    return;
  }
  if (FConnection) ProcessMessages();
}

void TSessionClient::Adopt() {
  FRegistering = false;
  gConnectionBroken = false;
  FConnection = FShared->Connection;
  FShared->Connection = nullptr;
  if (!FConnection) {
    ReportError("going on without the session manager \"" + FAddress + "\": " + FShared->Error);
    return;
  }
  const int fd = IceConnectionNumber(SmcGetIceConnection(FConnection));
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  FClientId = FShared->ClientId;
  FRegistered = !FClientId.empty();
  // What came with the registration's answer is already waiting.
  ProcessMessages();
}

void TSessionClient::ProcessMessages() {
  const IceConn ice = SmcGetIceConnection(FConnection);
  const int fd = IceConnectionNumber(ice);
  for (int i = 0; i < kMessagesPerTurn; ++i) {
    // An ICE message: opcodes and data in 4 bytes, then its length past the first 8 in units of
    // 8 bytes, in the sender's byte order.
    unsigned char header[8];
    const ssize_t got = recv(fd, header, sizeof header, MSG_PEEK | MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (got > 0) {
      std::uint32_t units = 0;
      std::memcpy(&units, header + 4, sizeof units);
      if (IceSwapping(ice)) units = __builtin_bswap32(units);
      const std::uint64_t size = 8 + std::uint64_t{units} * 8;
      if (got == static_cast<ssize_t>(sizeof header) && size > kLargestMessage) {
        Drop("the session manager sent a message of " + std::to_string(size) + " bytes");
        return;
      }
      ssize_t whole = got;
      if (got == static_cast<ssize_t>(sizeof header)) {
        FPeek.resize(size);
        whole = recv(fd, FPeek.data(), FPeek.size(), MSG_PEEK | MSG_DONTWAIT);
      }
      if (got < static_cast<ssize_t>(sizeof header) || whole < static_cast<ssize_t>(size)) {
        const auto now = std::chrono::steady_clock::now();
        if (!FIncompleteSince) FIncompleteSince = now;
        if (now - *FIncompleteSince >= kPatience) {
          Drop("the session manager left a message incomplete");
        }
        return;
      }
    }
    // A whole message, or the end of the connection, which libICE reports at once.
    FIncompleteSince.reset();
    const IceProcessMessagesStatus status = IceProcessMessages(ice, nullptr, nullptr);
    if (status == IceProcessMessagesConnectionClosed) {
      // libICE has already freed the connection that the session manager closed.
      FConnection = nullptr;
      ReportError("the session manager closed the connection; going on without it");
      return;
    }
    if (gWriteWouldBlock) {
      Drop("the session manager does not read what it is sent");
      return;
    }
    if (status == IceProcessMessagesIOError || gConnectionBroken) {
      Drop("lost the connection to the session manager");
      return;
    }
  }
}

void TSessionClient::Drop(const std::string& why) {
  ReportError(why + "; going on without it");
  // At once, without the close handshake, which would wait for the session manager.
  IceSetShutdownNegotiation(SmcGetIceConnection(FConnection), False);
  SmcCloseConnection(FConnection, 0, nullptr);
  FConnection = nullptr;
  FIncompleteSince.reset();
  gConnectionBroken = false;
  gWriteWouldBlock = false;
}

bool TSessionClient::DieArrived() {
  return FShared && FShared->Ended.exchange(false);
}

}  // namespace vcl::x11
