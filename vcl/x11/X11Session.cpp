// Session management: registering with the session manager, answering it, and letting it go.
#include "X11Session.h"

#include <X11/ICE/ICElib.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "vcl/Classes.h"

namespace vcl::x11 {

namespace {

// Set by the handlers below, which run inside libICE and libSM and so must not close the
// connection themselves; Process drops it once they have returned.
bool gConnectionBroken = false;

// libICE's own handler ends the process with exit code 1 when the session manager goes away.
void OnIceIOError(IceConn) {
  gConnectionBroken = true;
}

// The default handlers print several lines and exit on a fatal protocol error.
void OnIceError(IceConn, Bool, int, unsigned long, int, int severity, IcePointer) {
  if (severity != IceCanContinue) gConnectionBroken = true;
}
void OnSmcError(SmcConn, Bool, int, unsigned long, int, int severity, SmPointer) {
  if (severity != IceCanContinue) gConnectionBroken = true;
}

std::string UserName() {
  if (const passwd* user = getpwuid(getuid())) return user->pw_name;
  return std::to_string(getuid());
}

// The Unix sockets that listen for connections, by path ("@..." for an abstract one); nullopt
// if the system does not say.
std::optional<std::set<std::string>> ListeningUnixSockets() {
  std::ifstream table("/proc/net/unix");
  if (!table) return std::nullopt;
  constexpr unsigned long kAcceptsConnections = 0x10000;  // __SO_ACCEPTCON
  std::set<std::string> paths;
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, refs, protocol, flags, type, state, inode, path;
    fields >> slot >> refs >> protocol >> flags >> type >> state >> inode >> path;
    if (!path.empty() && (std::strtoul(flags.c_str(), nullptr, 16) & kAcceptsConnections)) {
      paths.insert(path);
    }
  }
  return paths;
}

// The addresses of the list ("transport/host:address", comma-separated) that may be reached.
// libICE pauses a second before it gives up on a Unix socket that nobody listens on, and the
// transport layer prints a line of its own for a transport it does not know; a session manager
// that has gone leaves such an address behind in every shell of its session.
std::string ReachableAddresses(std::string_view list) {
  const auto listening = ListeningUnixSockets();
  std::string reachable;
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    const std::string_view id = list.substr(0, comma);
    list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
    const std::size_t slash = id.find('/');
    const std::size_t colon = id.find(':', slash);
    if (slash == std::string_view::npos || colon == std::string_view::npos) continue;
    const std::string_view transport = id.substr(0, slash);
    const std::string address(id.substr(colon + 1));
    if (transport == "local" || transport == "unix") {
      // The transport tries the abstract name of a path first.
      if (listening && !listening->contains(address) && !listening->contains("@" + address)) {
        continue;
      }
    } else if (transport != "tcp" && transport != "inet" && transport != "inet6") {
      continue;
    }
    if (!reachable.empty()) reachable += ',';
    reachable += id;
  }
  return reachable;
}

}  // namespace

TSessionClient::TSessionClient() {
  const char* address = std::getenv("SESSION_MANAGER");
  if (!address || !*address) return;
  std::string reachable = ReachableAddresses(address);
  if (reachable.empty()) {
    ReportError(std::string("going on without the session manager \"") + address +
                "\": nothing listens there");
    return;
  }
  IceSetIOErrorHandler(OnIceIOError);
  IceSetErrorHandler(OnIceError);
  SmcSetErrorHandler(OnSmcError);

  SmcCallbacks callbacks{};
  callbacks.save_yourself = {OnSaveYourself, this};
  callbacks.die = {OnDie, this};
  callbacks.save_complete = {OnSaveComplete, this};
  callbacks.shutdown_cancelled = {OnShutdownCancelled, this};
  char* clientId = nullptr;
  char error[256] = "";
  FConnection = SmcOpenConnection(reachable.data(), nullptr, SmProtoMajor, SmProtoMinor,
                                  SmcSaveYourselfProcMask | SmcDieProcMask |
                                      SmcSaveCompleteProcMask | SmcShutdownCancelledProcMask,
                                  &callbacks, nullptr, &clientId, sizeof error, error);
  if (!FConnection) {
    ReportError(std::string("going on without the session manager \"") + address +
                "\": " + (*error ? error : "it cannot be reached"));
    return;
  }
  if (clientId) {
    FClientId = clientId;
    std::free(clientId);
  }
  SetProperties();
}

TSessionClient::~TSessionClient() {
  if (FConnection) SmcCloseConnection(FConnection, 0, nullptr);
}

int TSessionClient::Descriptor() const {
  return FConnection ? IceConnectionNumber(SmcGetIceConnection(FConnection)) : -1;
}

void TSessionClient::SetProperties() {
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
  SmcSetProperties(FConnection, static_cast<int>(std::size(properties)), properties);
}

void TSessionClient::Process() {
  if (!FConnection) return;
  const IceProcessMessagesStatus status =
      IceProcessMessages(SmcGetIceConnection(FConnection), nullptr, nullptr);
  if (status == IceProcessMessagesConnectionClosed) {
    // libICE has already freed the connection that the session manager closed.
    FConnection = nullptr;
    ReportError("the session manager closed the connection; going on without it");
    return;
  }
  if (status == IceProcessMessagesIOError || gConnectionBroken) {
    ReportError("lost the connection to the session manager; going on without it");
    Drop();
  }
}

void TSessionClient::Drop() {
  SmcCloseConnection(FConnection, 0, nullptr);
  FConnection = nullptr;
  gConnectionBroken = false;
}

bool TSessionClient::DieArrived() {
  const bool ended = FEnded;
  FEnded = false;
  return ended;
}

void TSessionClient::OnSaveYourself(SmcConn connection, SmPointer, int, Bool, int, Bool) {
  // Nothing to save and nothing to ask the user.
  SmcSaveYourselfDone(connection, True);
}

void TSessionClient::OnDie(SmcConn, SmPointer self) {
  static_cast<TSessionClient*>(self)->FEnded = true;
}

// The program keeps no state that a save could have frozen, so there is nothing to resume.
void TSessionClient::OnSaveComplete(SmcConn, SmPointer) {}
void TSessionClient::OnShutdownCancelled(SmcConn, SmPointer) {}

}  // namespace vcl::x11
