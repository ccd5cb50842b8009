// How the program ends: on the window manager's close request, on a signal, without a display,
// and when its display goes away underneath it.
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <memory>

#include "ProgramTest.h"
#include "harness/Platform.h"
#include "harness/Servers.h"

namespace screen {
namespace {

int Lines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

::testing::AssertionResult IsOneLine(const std::string& text) {
  if (!text.empty() && text.back() == '\n' && Lines(text) == 1)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "stderr is not one line: \"" << text << "\"";
}

class LifecycleTest : public ProgramTest {};

TEST_F(LifecycleTest, EndsWithZeroOnDeleteWindow) {
  x_.SendProtocol(window_, "WM_DELETE_WINDOW");
  const auto status = WaitForExit();
  ASSERT_TRUE(status) << "still running after WM_DELETE_WINDOW";
  EXPECT_EQ(status->Describe(), "exit code 0");
}

TEST_F(LifecycleTest, EndsWithZeroWhenTheWindowManagerClosesIt) {
  if (!UnderWindowManager()) GTEST_SKIP() << "wmctrl asks the window manager";
  // wmctrl looks for the window in the window manager's list, which can lag behind the map.
  ASSERT_TRUE(WaitUntil([&] {
    const auto list = x_.GetProperty(x_.Root(), "_NET_CLIENT_LIST");
    return list && std::count(list->items.begin(), list->items.end(), static_cast<long>(window_));
  })) << "the window manager does not list the window";
  Process wmctrl({"wmctrl", "-c", "Form1"});
  const auto asked = wmctrl.Wait(kPatience);
  ASSERT_TRUE(asked);
  ASSERT_EQ(asked->Describe(), "exit code 0") << wmctrl.Stderr();
  const auto status = WaitForExit();
  ASSERT_TRUE(status) << "still running after wmctrl -c";
  EXPECT_EQ(status->Describe(), "exit code 0");
}

// Each way the platform has of asking a program from outside to end: signals on X11, log-off
// under Wine.
class LifecycleEndRequest : public ProgramTest, public ::testing::WithParamInterface<EndRequest> {};

TEST_P(LifecycleEndRequest, EndsWithZero) {
  GetParam().ask(program_);
  const auto status = WaitForExit();
  ASSERT_TRUE(status) << "still running after " << GetParam().name;
  EXPECT_EQ(status->Describe(), "exit code 0");
  EXPECT_EQ(program_.Stderr(), "");
}

INSTANTIATE_TEST_SUITE_P(Lifecycle, LifecycleEndRequest,
                         ::testing::ValuesIn(CurrentPlatform().end_requests),
                         [](const auto& info) { return std::string(info.param.name); });

// Started under nohup (SIGHUP ignored) or as a background job of a shell without job control
// (SIGINT ignored), the program keeps a signal ignored that it was started with ignored; the
// others end it as ever. Each row ignores one signal and ends the program with another.
TEST(LifecycleIgnoredSignal, StaysIgnoredWhileTheOthersStillEndTheProgram) {
  struct Case {
    const char* trap;  // the shell's name of the ignored signal
    int ignored;
    int ends;
  };
  // clang-format off
  const Case cases[] = {
      {"HUP",  SIGHUP,  SIGINT},
      {"INT",  SIGINT,  SIGTERM},
      {"TERM", SIGTERM, SIGHUP},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("started with SIG") + c.trap + " ignored");
    Process program({"/bin/sh", "-c", std::string("trap '' ") + c.trap + "; exec \"$0\"",
                     ProgramPath()});
    XClient x;
    const Window window = WaitForWindow(x, program);
    ASSERT_NE(window, None) << "the program did not start: " << program.Stderr();
    program.Signal(c.ignored);
    const auto ended = program.Wait(200ms);
    ASSERT_FALSE(ended) << "ended by the ignored signal: " << ended->Describe();
    ASSERT_TRUE(x.Ping(window)) << "no answer after the ignored signal";
    program.Signal(c.ends);
    const auto status = program.Wait(10s);
    ASSERT_TRUE(status) << "still running after " << strsignal(c.ends);
    EXPECT_EQ(status->Describe(), "exit code 0");
    EXPECT_EQ(program.Stderr(), "");
  }
}

TEST(LifecycleWithoutDisplay, EndsWithOneAndOneLineNamingTheDisplay) {
  struct stat ignored;
  ASSERT_NE(stat("/tmp/.X11-unix/X4099", &ignored), 0) << "display :4099 exists here";
  struct Case {
    std::optional<std::string> display;
    const char* named;  // what the line must contain
  };
  for (const Case& c : {Case{":4099", ":4099"}, Case{std::nullopt, ""}}) {
    SCOPED_TRACE("DISPLAY=" + c.display.value_or("(unset)"));
    Process program = StartProgram({{"DISPLAY", c.display}});
    const auto status = program.Wait(10s);
    ASSERT_TRUE(status) << "still running without a display";
    EXPECT_EQ(status->Describe(), "exit code 1");
    const std::string err = program.Stderr();
    EXPECT_TRUE(IsOneLine(err));
    EXPECT_NE(err.find(c.named), std::string::npos) << err;
  }
}

TEST(LifecycleDisplayLost, EndsWithOneAndOneLine) {
  OwnScreen own;
  Process program = StartProgram({{"DISPLAY", own.server.Display()}});
  {
    XClient x(own.server.Display());
    const Window window = WaitForWindow(x, program);
    ASSERT_NE(window, None) << program.Stderr();
    ASSERT_TRUE(x.Ping(window));
  }  // this connection must not outlive the server
  own.server.Kill();
  const auto status = program.Wait(10s);
  ASSERT_TRUE(status) << "still running without its display";
  EXPECT_EQ(status->Describe(), "exit code 1");
  EXPECT_TRUE(IsOneLine(program.Stderr()));
}

// A launcher or a service may start the program with standard descriptors closed. The display
// connection must not take one of their numbers, or error reports would go into it.
TEST(LifecycleClosedDescriptors, AreOpenedOnDevNullAndTheProgramStillEnds) {
  struct Case {
    std::vector<int> closed;
    const char* redirections;  // for the shell that starts the program
  };
  for (const Case& c : {Case{{0, 1, 2}, "<&- >&- 2>&-"}, Case{{2}, "2>&-"}}) {
    SCOPED_TRACE(c.redirections);
    Process program({"/bin/sh", "-c", std::string("exec \"$0\" ") + c.redirections, ProgramPath()});
    XClient x;
    const Window window = WaitForWindow(x, program);
    ASSERT_NE(window, None) << "the program did not start";
    ASSERT_TRUE(x.Ping(window));
    for (int fd = 0; fd <= 2; ++fd) {
      const std::string link =
          "/proc/" + std::to_string(program.Pid()) + "/fd/" + std::to_string(fd);
      char target[256] = {};
      const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
      ASSERT_GT(n, 0) << "descriptor " << fd << " is closed";
      const std::string what(target, static_cast<std::size_t>(n));
      // Those left open by the shell are the test's own /dev/null and stderr file.
      EXPECT_EQ(what.find("socket:"), std::string::npos) << "descriptor " << fd << " is " << what;
      if (std::count(c.closed.begin(), c.closed.end(), fd)) {
        EXPECT_EQ(what, "/dev/null") << "descriptor " << fd;
      }
    }
    program.Signal(SIGTERM);
    const auto status = program.Wait(10s);
    ASSERT_TRUE(status) << "still running after SIGTERM";
    EXPECT_EQ(status->Describe(), "exit code 0");
  }
}

// Another client may destroy the window, or the window manager's frame with it. The program
// cannot go on without it and says so; it did not end because anybody asked it to.
enum class Destroyed { kTheWindow, kTheWindowDuringADrag, kTheFrame };

class LifecycleWindowDestroyed : public ProgramTest,
                                 public ::testing::WithParamInterface<Destroyed> {};

TEST_P(LifecycleWindowDestroyed, EndsWithOneAndOneLine) {
  const Destroyed what = GetParam();
  if (what == Destroyed::kTheFrame && frame_ == window_) GTEST_SKIP() << "the window has no frame";
  if (what == Destroyed::kTheWindowDuringADrag) {
    // Moves on their way when the window goes must not bring error reports after the line.
    const Point p = Position() + kStem;
    x_.MovePointer(p);
    x_.Press(1);
    for (int i = 1; i <= 300; ++i)
      x_.MovePointer(p + Point{i % 40, i % 25}, i % 50 == 0 ? Flush::kNow : Flush::kLater);
  }
  XDestroyWindow(x_.Dpy(), what == Destroyed::kTheFrame ? frame_ : window_);
  x_.Sync();
  const auto status = WaitForExit();
  ASSERT_TRUE(status) << "still running without its window";
  EXPECT_EQ(status->Describe(), "exit code 1");
  const std::string err = program_.Stderr();
  EXPECT_TRUE(IsOneLine(err));
  EXPECT_NE(err.find("destroyed"), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(Lifecycle, LifecycleWindowDestroyed,
                         ::testing::Values(Destroyed::kTheWindow, Destroyed::kTheWindowDuringADrag,
                                           Destroyed::kTheFrame),
                         [](const auto& info) {
                           switch (info.param) {
                             case Destroyed::kTheWindow:
                               return std::string("TheWindow");
                             case Destroyed::kTheWindowDuringADrag:
                               return std::string("TheWindowDuringADrag");
                             case Destroyed::kTheFrame:
                               break;
                           }
                           return std::string("TheFrame");
                         });

// Events that only the server sends, sent by another client with XSendEvent. The program must
// not take them for what happened: it still ends on a right press on the figure (the event's
// coordinates are the pixel under the pointer), and a left release hands back the pointer.
enum class Fake { kConfigureAtTheOrigin, kReparentFarAway, kDestroy, kUnmap };
enum class When { kIdle, kDuringADrag };

struct SyntheticCase {
  const char* name;
  Fake fake;
  When when;
};

void PrintTo(const SyntheticCase& c, std::ostream* out) {
  *out << c.name;
}

class LifecycleSyntheticEvent : public ProgramTest,
                                public ::testing::WithParamInterface<SyntheticCase> {
 protected:
  void SendFake(Fake fake) {
    XEvent e{};
    // Each of these events names the window twice: as the one whose structure changed, and
    // as the one that selected the event, in the same place for all of them.
    switch (fake) {
      case Fake::kConfigureAtTheOrigin:
        e.type = ConfigureNotify;
        e.xconfigure.width = e.xconfigure.height = kSize;
        e.xconfigure.window = window_;
        break;
      case Fake::kReparentFarAway:
        e.type = ReparentNotify;
        e.xreparent.parent = x_.Root();
        e.xreparent.x = e.xreparent.y = -3000;
        e.xreparent.window = window_;
        break;
      case Fake::kDestroy:
        e.type = DestroyNotify;
        e.xdestroywindow.window = window_;
        break;
      case Fake::kUnmap:
        e.type = UnmapNotify;
        e.xunmap.window = window_;
        break;
    }
    e.xany.send_event = True;
    e.xany.display = x_.Dpy();
    e.xany.window = window_;
    // With no event mask, only to the client that made the window: a window manager would
    // act on it too.
    XSendEvent(x_.Dpy(), window_, False, NoEventMask, &e);
    x_.Sync();
  }
};

TEST_P(LifecycleSyntheticEvent, ChangesNothing) {
  const SyntheticCase& c = GetParam();
  if (c.when == When::kDuringADrag) {
    const Point pressed = Position() + kStem;
    x_.MovePointer(pressed);
    x_.Press(1);
    WaitForPointer(pressed);
    x_.MovePointer(pressed + Point{5, 5});
    WaitForPosition(Position() + Point{5, 5});
  }
  SendFake(c.fake);
  ASSERT_TRUE(x_.Ping(window_)) << "the program ended on a false report: " << program_.Stderr();
  if (c.when == When::kDuringADrag) {
    Release(1);
    ExpectPointerFree();
  }
  const Point p = Position() + kStem;
  x_.MovePointer(p);
  WaitForPointer(p);
  x_.Press(3);
  const auto status = WaitForExit();
  x_.Release(3);
  ASSERT_TRUE(status) << "a right press on the figure does not end the program";
  EXPECT_EQ(status->Describe(), "exit code 0");
  EXPECT_EQ(program_.Stderr(), "");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Lifecycle, LifecycleSyntheticEvent, ::testing::Values(
    SyntheticCase{"ConfigureAtTheOrigin", Fake::kConfigureAtTheOrigin, When::kIdle},
    SyntheticCase{"ReparentFarAway", Fake::kReparentFarAway, When::kIdle},
    SyntheticCase{"Destroy", Fake::kDestroy, When::kIdle},
    SyntheticCase{"UnmapDuringADrag", Fake::kUnmap, When::kDuringADrag}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// Another client grabs the server, which then handles nobody else's requests until it lets go.
// The program ends all the same, long before the grab does: nothing of its end waits for the
// server, and what the server still has of it goes with the connection.
enum class Ending { kSigterm, kCloseRequest, kRightPress };

std::string NameOf(Ending ending) {
  switch (ending) {
    case Ending::kSigterm:
      return "Sigterm";
    case Ending::kCloseRequest:
      return "CloseRequest";
    case Ending::kRightPress:
      break;
  }
  return "RightPress";
}

void PrintTo(Ending ending, std::ostream* out) {
  *out << NameOf(ending);
}

class LifecycleDuringAServerGrab : public ProgramTest,
                                   public ::testing::WithParamInterface<Ending> {};

TEST_P(LifecycleDuringAServerGrab, EndsLongBeforeTheGrab) {
  const Ending ending = GetParam();
  // A window manager's click-to-focus grab would hold the press until it can run again.
  if (ending == Ending::kRightPress && UnderWindowManager())
    GTEST_SKIP() << "the window manager's passive grab holds the press";
  const Point p = Position() + kStem;
  x_.MovePointer(p);
  WaitForPointer(p);
  XClient grabber;
  XGrabServer(grabber.Dpy());
  grabber.Sync();
  const auto grabbed = Clock::now();
  switch (ending) {
    case Ending::kSigterm:
      program_.Signal(SIGTERM);
      break;
    case Ending::kCloseRequest:
      grabber.SendProtocol(window_, "WM_DELETE_WINDOW");
      break;
    case Ending::kRightPress:
      grabber.Press(3);
      break;
  }
  const auto status = program_.Wait(5s);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - grabbed);
  XUngrabServer(grabber.Dpy());
  grabber.Sync();
  if (ending == Ending::kRightPress) grabber.Release(3);
  ASSERT_TRUE(status) << "still running 5 s into another client's server grab";
  EXPECT_EQ(status->Describe(), "exit code 0");
  std::cout << "ended " << ms.count() << " ms into the grab\n";
}

INSTANTIATE_TEST_SUITE_P(Lifecycle, LifecycleDuringAServerGrab,
                         ::testing::Values(Ending::kSigterm, Ending::kCloseRequest,
                                           Ending::kRightPress),
                         [](const auto& info) { return NameOf(info.param); });

}  // namespace
}  // namespace screen
