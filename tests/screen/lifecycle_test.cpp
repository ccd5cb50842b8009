// How the program ends: on the window manager's close request, on a signal, without a display,
// and when its display goes away underneath it.
#include <sys/stat.h>

#include <csignal>
#include <cstring>
#include <memory>

#include "ProgramTest.h"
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

class LifecycleSignal : public ProgramTest, public ::testing::WithParamInterface<int> {};

TEST_P(LifecycleSignal, EndsWithZero) {
  program_.Signal(GetParam());
  const auto status = WaitForExit();
  ASSERT_TRUE(status) << "still running after " << strsignal(GetParam());
  EXPECT_EQ(status->Describe(), "exit code 0");
  EXPECT_EQ(program_.Stderr(), "");
}

INSTANTIATE_TEST_SUITE_P(Lifecycle, LifecycleSignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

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

}  // namespace
}  // namespace screen
