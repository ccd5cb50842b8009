// Session management: registering with the session manager, answering it, and letting it go.
#include "X11Session.h"

#include <X11/ICE/ICElib.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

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

}  // namespace

TSessionClient::TSessionClient() {
  const char* address = std::getenv("SESSION_MANAGER");
  if (!address || !*address) return;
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
  FConnection = SmcOpenConnection(
      nullptr, nullptr, SmProtoMajor, SmProtoMinor,
      SmcSaveYourselfProcMask | SmcDieProcMask | SmcSaveCompleteProcMask |
          SmcShutdownCancelledProcMask,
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

bool TSessionClient::TakeEnd() {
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
