// The fixture of the screen tests: a solid underlay of a colour that the picture does not use,
// then the program, started afresh for each test, with its window found and answering pings.
// How the program is started and what it should show is the harness's (harness/Program.h),
// which the screen benchmark shares.
#pragma once

// gtest comes first: Xlib's macros (None, Status, Bool) would break its headers.
#include <gtest/gtest.h>
// The Xlib headers that the tests use.
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>

#include <memory>
#include <string>
#include <vector>

#include "harness/Picture.h"
#include "harness/Process.h"
#include "harness/Program.h"
#include "harness/Servers.h"
#include "harness/XClient.h"

namespace screen {

// "none" or the window manager that the wrapper script started (SCREEN_WM).
const WindowManagerInfo& CurrentWindowManager();
bool UnderWindowManager();

// An X server of one test's own, for what must not happen to the shared one (losing it) or
// needs another kind of screen; with the run's window manager on it.
struct OwnScreen {
  explicit OwnScreen(const std::string& screen = "1280x1024x24",
                     const std::vector<std::string>& extra = {});
  XServer server;
  std::unique_ptr<WindowManager> wm;
};

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The changes to the environment that the program starts with.
  virtual Process::Environment ProgramEnvironment() const { return {}; }

  Point Position() const { return x_.RootPosition(window_); }
  // Where the window comes to stand when the program moves it to `asked`: there, or as near as
  // it is all on the screen under a window manager that keeps windows there.
  Point Placed(Point asked) const;
  // Waits for the window's inside to stand at `expected`; the position last seen.
  Point WaitForPosition(Point expected) const;
  // Fails the test if the window moves away from `expected` within a short while, after the
  // program has handled everything sent before (a negative check cannot avoid some waiting).
  void ExpectStaysAt(Point expected);
  // Waits until the server has handled the pointer's motions up to `target`. Input can be held
  // up: a window manager's passive grab (click to focus) freezes the pointer until it replays
  // the press, and the server then hands the queued motions out with the pointer's final
  // position and may deliver a release after a later motion. So the tests wait for what they
  // can see (the pointer, the buttons, the window) before they go on. A window manager also
  // passes a fast drag's moves on in batches, so the window can pass through a place and leave
  // it again: a test waits only for places that the window has not been at before.
  void WaitForPointer(Point target);
  // Releases `button` and waits until the server has handled it, so that no later motion can
  // overtake it.
  void Release(unsigned button);
  // Drags the window by `by` from the stem of the figure and checks that it follows exactly.
  void ExpectDragFollows(Point by);
  // Waits for the program to end; the status, or nothing after `timeout`.
  std::optional<ExitStatus> WaitForExit(Clock::duration timeout = 10s);
  void ExpectPointerFree() const;
  // Waits until the window's rectangle on screen shows `expected` (see CaptureShows); describes
  // the differences.
  ::testing::AssertionResult PixelsBecome(const std::vector<std::uint32_t>& expected,
                                          Clock::duration timeout = kPatience) const;

  XClient x_;
  Window underlay_ = None;
  Process program_;
  Window window_ = None;
  Window frame_ = None;
};

}  // namespace screen
