// The program as a client of the X session manager (XSMP, through libSM and libICE).
//
// When SESSION_MANAGER names a session manager, the client registers with it and describes
// itself: a program that keeps nothing to restore, so a restart style of "never". It answers
// every SaveYourself at once with success, never asks to interact, and takes Die as the end of
// the program. The connection's descriptor is one more that the loop waits on; Process runs
// when it is readable. A session manager that cannot be reached or that goes away costs one line
// on stderr and nothing else: the program goes on without one.
#pragma once

#include <X11/SM/SMlib.h>

#include <string>

namespace vcl::x11 {

class TSessionClient {
 public:
  // Registers if the environment names a session manager.
  TSessionClient();
  ~TSessionClient();
  TSessionClient(const TSessionClient&) = delete;
  TSessionClient& operator=(const TSessionClient&) = delete;

  // The identifier the session manager gave, for SM_CLIENT_ID; empty when not registered.
  const std::string& ClientId() const { return FClientId; }
  // The descriptor to wait on, or -1 without a session manager.
  int Descriptor() const;
  // Handles what the session manager has sent.
  void Process();
  // True once, after the session manager has told the program to die.
  bool DieArrived();

 private:
  static void OnSaveYourself(SmcConn connection, SmPointer self, int saveType, Bool shutdown,
                             int interactStyle, Bool fast);
  static void OnDie(SmcConn connection, SmPointer self);
  static void OnSaveComplete(SmcConn connection, SmPointer self);
  static void OnShutdownCancelled(SmcConn connection, SmPointer self);
  void SetProperties();
  // Lets go of a connection that has broken or that the session manager has given up.
  void Drop();

  SmcConn FConnection = nullptr;
  std::string FClientId;
  bool FEnded = false;
};

}  // namespace vcl::x11
