// Session management: the program registers with the session manager that SESSION_MANAGER
// names (the tests' own, harness/SessionManager.h), answers SaveYourself, ends on Die as on
// Terminate, and carries on alone when the session manager goes away or cannot be reached.
#include <X11/SM/SM.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

#include "ProgramTest.h"
#include "harness/SessionManager.h"

namespace screen {
namespace {

int Lines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// No ICE authority file: the tests' session manager accepts any local client.
std::string NoAuthority() {
  return (std::filesystem::temp_directory_path() / "no-such-ICEauthority").string();
}

class SessionTest : public ProgramTest {
 protected:
  Process::Environment ProgramEnvironment() const override {
    return {{"SESSION_MANAGER", sm_.Address()}, {"ICEAUTHORITY", NoAuthority()}};
  }

  // The one client, once it has registered and described itself.
  SessionManager::Client Registered() {
    SessionManager::Client client;
    EXPECT_TRUE(WaitUntil([&] {
      const auto clients = sm_.Clients();
      if (clients.size() != 1 || clients[0].id.empty() || clients[0].properties.size() < 5)
        return false;
      client = clients[0];
      return true;
    })) << "the program does not register with its properties";
    return client;
  }

  void ExpectExitZero() {
    const auto status = WaitForExit();
    ASSERT_TRUE(status) << "still running";
    EXPECT_EQ(status->Describe(), "exit code 0");
  }

  SessionManager sm_;
};

TEST_F(SessionTest, RegistersAsAClientThatNeedsNoRestart) {
  const SessionManager::Client client = Registered();
  using Values = std::vector<std::string>;
  const Values program{ProgramPath()};
  const auto value = [&](const char* name) {
    const auto it = client.properties.find(name);
    return it == client.properties.end() ? Values{"(not set)"} : it->second;
  };
  EXPECT_EQ(value(SmProgram), program);
  EXPECT_EQ(value(SmCloneCommand), program);
  EXPECT_EQ(value(SmRestartCommand), program);
  EXPECT_EQ(value(SmUserID), Values{getpwuid(getuid())->pw_name});
  EXPECT_EQ(value(SmRestartStyleHint), Values{std::to_string(SmRestartNever)});

  // ICCCM: the client leader carries the client ID, and the window names its leader. The
  // registration ends after the window is shown, so the ID may come a little after it.
  WaitUntil([&] { return x_.GetProperty(window_, "WM_CLIENT_LEADER").has_value(); });
  EXPECT_EQ(x_.GetText(window_, "SM_CLIENT_ID"), client.id);
  const auto leader = x_.GetProperty(window_, "WM_CLIENT_LEADER");
  ASSERT_TRUE(leader);
  EXPECT_EQ(leader->type, XA_WINDOW);
  EXPECT_EQ(leader->items, std::vector<long>{static_cast<long>(window_)});
}

TEST_F(SessionTest, AnswersSaveYourselfAtOnceWithSuccess) {
  Registered();
  for (const bool shutdown : {false, true}) {
    sm_.SaveYourself(shutdown);
    ASSERT_TRUE(WaitUntil([&] {
      return sm_.Clients()[0].saves_done + sm_.Clients()[0].saves_failed == 1 + shutdown;
    })) << "no SaveYourselfDone";
  }
  EXPECT_EQ(sm_.Clients()[0].saves_failed, 0);
  EXPECT_TRUE(x_.Ping(window_)) << "a save for a shutdown must not end the program by itself";
}

TEST_F(SessionTest, EndsWithZeroOnDie) {
  Registered();
  sm_.SaveYourself(true);
  ASSERT_TRUE(WaitUntil([&] { return sm_.Clients()[0].saves_done == 1; }));
  sm_.Die();
  ExpectExitZero();
  EXPECT_EQ(program_.Stderr(), "");
  EXPECT_TRUE(WaitUntil([&] { return sm_.Clients()[0].gone; }));
}

TEST_F(SessionTest, GoesOnAloneWhenTheSessionManagerGoesAway) {
  Registered();
  sm_.CloseConnections();
  // The one line it may write tells that it noticed.
  ASSERT_TRUE(WaitUntil([&] { return !program_.Stderr().empty(); }))
      << "the program says nothing about the lost session manager";
  ASSERT_TRUE(x_.Ping(window_)) << "no longer answers: " << program_.Stderr();
  EXPECT_EQ(Lines(program_.Stderr()), 1) << program_.Stderr();

  ExpectDragFollows({40, 50});

  x_.SendProtocol(window_, "WM_DELETE_WINDOW");
  ExpectExitZero();
  EXPECT_EQ(Lines(program_.Stderr()), 1) << program_.Stderr();
}

std::string ThisHost() {
  char name[256] = "";
  gethostname(name, sizeof name - 1);
  return name;
}

// A local socket that listens, whatever it is: the X server's own.
std::string XServerSocket() {
  const char* display = std::getenv("DISPLAY");
  std::string number = display ? display : ":0";
  number = number.substr(number.find(':') + 1);
  number = number.substr(0, number.find('.'));
  return "/tmp/.X11-unix/X" + number;
}

// A TCP port on this machine where nothing listens: one that was free a moment ago.
std::string RefusedTcpAddress() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
  close(s);
  return "tcp/127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

std::string RefusedTcpAddresses(int count) {
  std::string list;
  for (int i = 0; i < count; ++i) list += (i ? "," : "") + RefusedTcpAddress();
  return list;
}

// Each refused address costs libICE six tries a second apart; twenty would hold up the
// registration for two minutes, the window too if it waited for it.
class SessionPastRefusedAddresses : public SessionTest {
 protected:
  Process::Environment ProgramEnvironment() const override {
    return {{"SESSION_MANAGER", RefusedTcpAddresses(20) + "," + sm_.Address()},
            {"ICEAUTHORITY", NoAuthority()}};
  }
};

TEST_F(SessionPastRefusedAddresses, RegistersAtTheOneThatListens) {
  Registered();
  EXPECT_EQ(program_.Stderr(), "");
}

// Session managers that nobody runs: one line at most, and the program goes on as ever.
struct UnreachableCase {
  const char* name;
  std::string address;
};

void PrintTo(const UnreachableCase& c, std::ostream* out) {
  *out << c.name;
}

class SessionUnreachable : public ProgramTest,
                           public ::testing::WithParamInterface<UnreachableCase> {
 protected:
  Process::Environment ProgramEnvironment() const override {
    return {{"SESSION_MANAGER", GetParam().address}, {"ICEAUTHORITY", NoAuthority()}};
  }
};

TEST_P(SessionUnreachable, CostsOneLineAtMost) {
  EXPECT_TRUE(x_.Ping(window_));
  EXPECT_FALSE(x_.GetProperty(window_, "SM_CLIENT_ID"));
  EXPECT_FALSE(x_.GetProperty(window_, "WM_CLIENT_LEADER"));
  x_.SendProtocol(window_, "WM_DELETE_WINDOW");
  const auto status = WaitForExit();
  ASSERT_TRUE(status) << "still running";
  EXPECT_EQ(status->Describe(), "exit code 0");
  EXPECT_LE(Lines(program_.Stderr()), 1) << program_.Stderr();
  EXPECT_LE(program_.Stderr().size(), 200u) << program_.Stderr();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Session, SessionUnreachable, ::testing::Values(
    UnreachableCase{"Local", "local/" + ThisHost() + ":/tmp/.ICE-unix/no-such-session-manager"},
    UnreachableCase{"Unix", "unix/" + ThisHost() + ":/tmp/.ICE-unix/no-such-session-manager"},
    UnreachableCase{"Malformed", "no-such-transport/nowhere:0"},
    UnreachableCase{"RefusedTcp", RefusedTcpAddress()},
    UnreachableCase{"UnresolvableHost", "tcp/no-such-host.invalid:1234"},
    UnreachableCase{"NonLocalHostWithAListeningPath", "local/elsewhere.invalid:" + XServerSocket()},
    UnreachableCase{"HostOf300Characters", "tcp/" + std::string(300, 'h') + ":1234"},
    UnreachableCase{"HostOf100kB", "tcp/" + std::string(100'000, 'h') + ":1234"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// Session managers that hang or misbehave, before or after the registration. The window comes
// as ever, the connection goes with one line, and the program drags and ends as usual: nothing
// it waits for is the session manager's to hold up.
enum class Peer { kSessionManager, kSilentSocket, kXServer };
enum class Then { kNothing, kPartialHeader, kShortMessage, kLengthAtTheLimit, kUnreadFlood };

struct HostileCase {
  const char* name;
  Peer peer;
  Then then;
};

void PrintTo(const HostileCase& c, std::ostream* out) {
  *out << c.name;
}

// An ICE message header: an opcode that no protocol has, then the length past the header in
// units of 8 bytes, in the byte order the test's session manager announced (its own).
std::string Header(std::uint32_t units) {
  std::string header{'\xc8', 0, 0, 0};
  header.append(reinterpret_cast<const char*>(&units), sizeof units);
  return header;
}

class SessionHostile : public ProgramTest, public ::testing::WithParamInterface<HostileCase> {
 protected:
  Process::Environment ProgramEnvironment() const override {
    std::string address;
    switch (GetParam().peer) {
      case Peer::kSessionManager:
        address = sm_.Address();
        break;
      case Peer::kSilentSocket:
        address = silent_.Address();
        break;
      case Peer::kXServer:
        address = "local/" + ThisHost() + ":" + XServerSocket();
        break;
    }
    return {{"SESSION_MANAGER", address}, {"ICEAUTHORITY", NoAuthority()}};
  }

  SessionManager sm_;
  SilentPeer silent_;
};

TEST_P(SessionHostile, NeverHoldsUpTheProgram) {
  const HostileCase& c = GetParam();
  if (c.peer == Peer::kSessionManager) {
    ASSERT_TRUE(WaitUntil([&] {
      const auto clients = sm_.Clients();
      return clients.size() == 1 && clients[0].properties.size() >= 5;
    })) << "the program does not register";
  }
  switch (c.then) {
    case Then::kNothing:
      break;
    case Then::kPartialHeader:
      sm_.SendRaw(Header(0).substr(0, 4));
      break;
    case Then::kShortMessage:
      sm_.SendRaw(Header(2) + std::string(8, '\0'));
      break;
    case Then::kLengthAtTheLimit:
      sm_.SendRaw(Header(0xffffffff));
      break;
    case Then::kUnreadFlood:
      sm_.FloodUnread(100'000);
      break;
  }
  ASSERT_TRUE(WaitUntil([&] { return Lines(program_.Stderr()) >= 1; }))
      << "the program says nothing of the session manager";
  ASSERT_TRUE(x_.Ping(window_)) << "no longer answers: " << program_.Stderr();

  ExpectDragFollows({40, 50});

  // A bound only against a hang: a signal ends the loop at its next turn.
  const auto signalled = Clock::now();
  program_.Signal(SIGTERM);
  const auto status = program_.Wait(5s);
  ASSERT_TRUE(status) << "still running 5 s after SIGTERM";
  std::cout
      << "ended "
      << std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - signalled).count()
      << " ms after SIGTERM\n";
  EXPECT_EQ(status->Describe(), "exit code 0");
  EXPECT_EQ(Lines(program_.Stderr()), 1) << program_.Stderr();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Session, SessionHostile, ::testing::Values(
    HostileCase{"SilentSocket", Peer::kSilentSocket, Then::kNothing},
    HostileCase{"TheXServersSocket", Peer::kXServer, Then::kNothing},
    HostileCase{"PartialHeader", Peer::kSessionManager, Then::kPartialHeader},
    HostileCase{"ShortMessage", Peer::kSessionManager, Then::kShortMessage},
    HostileCase{"LengthAtTheLimit", Peer::kSessionManager, Then::kLengthAtTheLimit},
    HostileCase{"UnreadFlood", Peer::kSessionManager, Then::kUnreadFlood}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace screen
