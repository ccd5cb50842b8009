// Session management: the program registers with the session manager that SESSION_MANAGER
// names (the tests' own, harness/SessionManager.h), answers SaveYourself, ends on Die as on
// Terminate, and carries on alone when the session manager goes away or cannot be reached.
#include <X11/SM/SM.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>

#include "ProgramTest.h"
#include "harness/SessionManager.h"

namespace screen {
namespace {

constexpr Point kStem{135, 200};  // a grab point on the figure, in the window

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

  // ICCCM: the client leader carries the client ID, and the window names its leader.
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

  const Point start = Position();
  const Point pressed = start + kStem;
  x_.MovePointer(pressed);
  x_.Button(1, true);
  WaitForPointer(pressed);
  const Point target = start + Point{40, 50};
  x_.MovePointer(pressed + Point{40, 50});
  EXPECT_EQ(WaitForPosition(target), target);
  Release(1);

  x_.SendProtocol(window_, "WM_DELETE_WINDOW");
  ExpectExitZero();
  EXPECT_EQ(Lines(program_.Stderr()), 1) << program_.Stderr();
}

// Session managers that nobody runs: one line at most, and the program goes on as ever.
class SessionUnreachable : public ProgramTest, public ::testing::WithParamInterface<std::string> {
 protected:
  Process::Environment ProgramEnvironment() const override {
    return {{"SESSION_MANAGER", GetParam()}, {"ICEAUTHORITY", NoAuthority()}};
  }
};

std::string ThisHost() {
  char name[256] = "";
  gethostname(name, sizeof name - 1);
  return name;
}

TEST_P(SessionUnreachable, CostsOneLineAtMost) {
  EXPECT_TRUE(x_.Ping(window_));
  EXPECT_FALSE(x_.GetProperty(window_, "SM_CLIENT_ID"));
  EXPECT_FALSE(x_.GetProperty(window_, "WM_CLIENT_LEADER"));
  x_.SendProtocol(window_, "WM_DELETE_WINDOW");
  const auto status = WaitForExit();
  ASSERT_TRUE(status) << "still running";
  EXPECT_EQ(status->Describe(), "exit code 0");
  EXPECT_LE(Lines(program_.Stderr()), 1) << program_.Stderr();
}

INSTANTIATE_TEST_SUITE_P(
    Session, SessionUnreachable,
    ::testing::Values("local/" + ThisHost() + ":/tmp/.ICE-unix/no-such-session-manager",
                      "unix/" + ThisHost() + ":/tmp/.ICE-unix/no-such-session-manager",
                      "no-such-transport/nowhere:0"),
    [](const auto& info) {
      return std::string(info.index == 0 ? "Local" : info.index == 1 ? "Unix" : "Malformed");
    });

}  // namespace
}  // namespace screen
