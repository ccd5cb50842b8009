// The program as a client of the X session manager (XSMP, through libSM and libICE).
//
// When SESSION_MANAGER names a session manager, the client registers with it and describes
// itself: a program that keeps nothing to restore, so a restart style of "never". It answers
// every SaveYourself at once with success, never asks to interact, and takes Die as the end of
// the program. A session manager that cannot be reached, that goes away or that misbehaves costs
// one line on stderr and nothing else: the program goes on without one.
//
// Nothing the session manager does may hold up the loop. libICE reads and writes with blocking
// calls and waits for each reply, so registration runs on a thread of its own while the window
// comes up, and is given up after a second; the client ID reaches the window when it comes.
// Once registered, the connection is non-blocking (a write that would block is the end of it),
// and libICE is let at a message only once all of it has arrived: a message that stays
// incomplete or that claims more than any session manager sends ends the connection.
#pragma once

#include <X11/SM/SMlib.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vcl::x11 {

class TSessionClient {
 public:
  using TTimePoint = std::chrono::steady_clock::time_point;

  // Starts registering if the environment names a session manager.
  TSessionClient();
  ~TSessionClient();
  TSessionClient(const TSessionClient&) = delete;
  TSessionClient& operator=(const TSessionClient&) = delete;

  // The identifier the session manager gave, for SM_CLIENT_ID; empty when not registered.
  const std::string& ClientId() const { return FClientId; }
  // True once, when the client ID has come.
  bool ClientIdArrived();
  // The descriptor to wait on, or -1.
  int Descriptor() const;
  // When Process must run even if the descriptor stays quiet, if ever.
  std::optional<TTimePoint> Deadline() const;
  // Handles what the session manager has sent, or that it has not answered in time.
  void Process();
  // True once, after the session manager has told the program to die.
  bool DieArrived();

  struct TShared;  // what the registering thread and the callbacks share with the client

 private:
  void Adopt();
  void ProcessMessages();
  // Lets go of a connection that has broken or misbehaved, with the line that says why.
  void Drop(const std::string& why);

  std::shared_ptr<TShared> FShared;
  bool FRegistering = false;
  TTimePoint FGiveUpAt;
  std::string FAddress;  // as the one line shows it
  SmcConn FConnection = nullptr;
  std::string FClientId;
  bool FRegistered = false;
  std::optional<TTimePoint> FIncompleteSince;  // a message has begun to arrive
  std::vector<char> FPeek;
};

}  // namespace vcl::x11
