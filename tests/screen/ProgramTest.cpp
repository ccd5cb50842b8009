/*
 * Drives the program through real X input and judges it by what the server then shows. SetUp parks
 * the pointer, creates the underlay, starts the program and waits for its window; the helpers send
 * input and poll for the visible effect up to a time limit, since window managers and the program
 * act asynchronously. TearDown stops the program before it removes the underlay, and both ends
 * release the buttons because the server outlives a single test.
 */
#include "ProgramTest.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace screen {

const WindowManagerInfo& CurrentWindowManager() {
  // SCREEN_WM is read once, at the first call; unset and empty both count as "none".
  static const WindowManagerInfo& wm = []() -> const WindowManagerInfo& {
    const char* name = std::getenv("SCREEN_WM");
    return WindowManagerNamed(name && *name ? name : "none");
  }();
  return wm;
}

bool UnderWindowManager() {
  return CurrentWindowManager().name != "none";
}

OwnScreen::OwnScreen(const std::string& screen, const std::vector<std::string>& extra)
    : server(screen, extra) {
  // Without a window manager wm stays null. It is declared after server, so it is destroyed first,
  // while its display still exists.
  if (UnderWindowManager())
    wm =
        std::make_unique<WindowManager>(std::string(CurrentWindowManager().name), server.Display());
}

void ProgramTest::SetUp() {
  const Picture& picture = Toadstool();
  ASSERT_EQ(picture.width, kSize);
  ASSERT_EQ(picture.height, kSize);
  ASSERT_FALSE(picture.Uses(kUnderlayColour));

  // A test that failed half-way may have left buttons down or the pointer over the window.
  x_.ReleaseEverything();
  x_.MovePointer({x_.ScreenWidth() - 10, x_.ScreenHeight() - 10});
  // The underlay selects button events so that tests can see the presses that pass through the
  // window's shape.
  underlay_ = CreateUnderlay(x_, CurrentWindowManager(), kUnderlay, kUnderlayColour,
                             ButtonPressMask | ButtonReleaseMask);

  program_ = StartProgram(ProgramEnvironment());
  window_ = WaitForWindow(x_, program_);
  // The message dereferences Outcome(), which is fine only because gtest evaluates it on failure,
  // when the program has ended.
  ASSERT_TRUE(program_.Running()) << "the program ended at start: "
                                  << program_.Outcome()->Describe() << "\n"
                                  << program_.Stderr();
  ASSERT_NE(window_, None) << "the program's window did not appear";
  frame_ = x_.FrameOf(window_);
  ASSERT_TRUE(x_.Ping(window_)) << "the program does not answer _NET_WM_PING";
  // A window manager that placed the window elsewhere (i3) is asked once more at the first
  // paint, and moves it a little later: the tests start from where it then stands.
  WaitUntil([&] { return Position() == kHome; }, 2s);
}

// gtest calls this even after SetUp failed half-way, so the window ids may still be None.
void ProgramTest::TearDown() {
  x_.ReleaseEverything();
  if (program_.Running()) program_.Stop(SIGKILL);
  // The next program may get the same window id; the window manager must be done with this one.
  if (frame_ != None && frame_ != window_) WaitUntil([&] { return !x_.Exists(frame_); });
  if (const std::string err = program_.Stderr(); !err.empty() && HasFailure())
    std::cerr << "the program's stderr:\n" << err;
  if (underlay_ != None) x_.DestroyManaged(underlay_);
  x_.DiscardEvents();
}

// Clamps each coordinate so that the whole square fits: x = -40 becomes 0. std::clamp needs a
// screen at least kSize wide and high.
Point ProgramTest::Placed(Point asked) const {
  if (CurrentWindowManager().placement != Placement::kKeepsOnScreen) return asked;
  return {std::clamp(asked.x, 0, x_.ScreenWidth() - kSize),
          std::clamp(asked.y, 0, x_.ScreenHeight() - kSize)};
}

Point ProgramTest::WaitForPosition(Point expected) const {
  return WaitForValue([&] { return Position(); }, expected, kPatience, 5 * kPatience, 1ms);
}

void ProgramTest::ExpectStaysAt(Point expected) {
  // The answered ping shows that the program has got through the earlier input; without it, the
  // 300 ms could pass before a wrong move even begins.
  if (program_.Running()) {
    EXPECT_TRUE(x_.Ping(window_));
  }
  const auto deadline = Clock::now() + 300ms;
  while (Clock::now() < deadline) {
    const Point now = Position();
    if (now != expected) {
      ADD_FAILURE() << "the window moved to " << ToString(now) << ", expected it to stay at "
                    << ToString(expected);
      // One departure is enough; going on would report the same failure at every 5 ms poll.
      return;
    }
    std::this_thread::sleep_for(5ms);
  }
}

// A failed ASSERT leaves only this helper, and the caller runs on unless it checks
// HasFatalFailure().
void ProgramTest::WaitForPointer(Point target) {
  ASSERT_EQ(WaitForValue([&] { return x_.PointerPosition(); }, target), target)
      << "the pointer does not get there; does the path leave the screen?";
}

void ProgramTest::Release(unsigned button) {
  x_.Release(button);
  // Shifts the first button's state bit to the wanted one: button 3 gives Button1Mask << 2, which
  // is Button3Mask. X has such bits for buttons 1 to 5 only, so for higher ones this wait proves
  // nothing.
  const unsigned mask = Button1Mask << (button - 1);
  ASSERT_TRUE(WaitUntil([&] { return !(x_.PointerButtons() & mask); }))
      << "button " << button << " stays down";
}

void ProgramTest::ExpectDragFollows(Point by) {
  const Point start = Position();
  const Point pressed = start + kStem;
  x_.MovePointer(pressed);
  x_.Press(1);
  WaitForPointer(pressed);
  // The stem's offset cancels out: with the window at (100, 100) and by = (12, 7), the window must
  // end at (112, 107).
  x_.MovePointer(pressed + by);
  EXPECT_EQ(WaitForPosition(start + by), start + by);
  Release(1);
}

std::optional<ExitStatus> ProgramTest::WaitForExit(Clock::duration timeout) {
  return program_.Wait(timeout);
}

void ProgramTest::ExpectPointerFree() const {
  // A grab that the program gives up late is as bad as one it keeps, but the ungrab may still be
  // on its way once the program has seen the release.
  EXPECT_TRUE(WaitUntil([&] { return x_.TryGrabPointer() == GrabSuccess; }, 2s, 10ms))
      << "the pointer stays grabbed after the buttons are up";
}

::testing::AssertionResult ProgramTest::PixelsBecome(const std::vector<std::uint32_t>& expected,
                                                     Clock::duration timeout) const {
  // Holds the latest capture, so the report below describes the very pixels that the last check
  // refused.
  std::vector<std::uint32_t> seen;
  // Read once: a window that moves during the wait is not followed.
  const Point at = Position();
  const Rect r{at.x, at.y, kSize, kSize};
  const WindowManagerInfo& wm = CurrentWindowManager();
  if (WaitUntil([&] { return CaptureShows(seen = x_.Capture(r), expected, wm); }, timeout, 10ms))
    return ::testing::AssertionSuccess();
  std::ostringstream out;
  int wrong = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // Both images are row by row, so pixel (3, 2) is at 2 * kSize + 3, and expected must hold
      // kSize * kSize values.
      const std::uint32_t want = expected[y * kSize + x], got = seen[y * kSize + x];
      if (PixelShows(got, want, wm)) continue;
      // Every wrong pixel counts towards the total, but only the first eight are listed.
      if (++wrong <= 8)
        out << "\n  pixel " << ToString(Point{x, y}) << ": 0x" << std::hex << got << ", expected 0x"
            << want << std::dec;
    }
  return ::testing::AssertionFailure()
         << wrong << " of " << kSize * kSize << " pixels differ on the window at " << ToString(at)
         << out.str();
}

}  // namespace screen
