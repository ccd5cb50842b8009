// Dragging by the left button and ending by the right, through real pointer input (XTest). After
// a drag the window's top-left corner must be exactly the pointer less the pressed pixel, and
// the pointer must be free for everybody else.

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string_view>

#include "ProgramTest.h"
#include "harness/Platform.h"

namespace screen {
namespace {

constexpr Point kTopRow{116, 0};  // a grab point in the window's top row

class DragTest : public ProgramTest {
 public:
  // Presses the left button over `grab`, a pixel of the window; the pointer's position.
  Point PressAt(Point grab) {
    const Point p = Position() + grab;
    x_.MovePointer(p);
    x_.Press(1);
    return p;
  }
  void Move(Point p) { x_.MovePointer(p); }
  using ProgramTest::Release;
  void ExpectAt(Point expected) { EXPECT_EQ(WaitForPosition(expected), expected); }

 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (HasFatalFailure()) return;
    for (Point p : {kStem, kTopRow}) ASSERT_TRUE(Toadstool().Opaque(p.x, p.y)) << ToString(p);
    ASSERT_FALSE(Toadstool().Opaque(kSpot.x, kSpot.y));
    start_ = Position();
  }

  Point start_;
};

// Whether a drag waits for the window at every step of its path or only at the end.
enum class Settle { kEachStep, kAtTheEnd };

struct DragCase {
  const char* name;
  Point grab;
  // Pointer positions to visit with the left button held, given where the press was.
  std::function<std::vector<Point>(Point pressed)> path;
  Settle settle;
};

void PrintTo(const DragCase& c, std::ostream* out) {
  *out << c.name;
}

std::vector<Point> Line(Point from, Point to, int steps) {
  std::vector<Point> out;
  for (int i = 1; i <= steps; ++i)
    out.push_back({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
  return out;
}

// Round the screen, 120 steps a leg, from `p` through corners relative to it.
std::vector<Point> LongPath(Point p) {
  std::vector<Point> out;
  for (Point corner :
       {Point{300, 0}, Point{300, 250}, Point{-200, 250}, Point{-200, -90}, Point{-90, 55}}) {
    auto leg = Line(out.empty() ? p : out.back(), p + corner, 120);
    out.insert(out.end(), leg.begin(), leg.end());
  }
  return out;
}

std::vector<Point> ThereAndBack(Point p, Point there, int steps) {
  auto out = Line(p, p + there, steps);
  auto back = Line(out.back(), p, steps);
  out.insert(out.end(), back.begin(), back.end());
  return out;
}

// clang-format off
const DragCase kDrags[] = {
    {"OnePixelRight",                 kStem,   [](Point p) { return std::vector{p + Point{1, 0}}; },     Settle::kEachStep},
    {"OnePixelDown",                  kStem,   [](Point p) { return std::vector{p + Point{0, 1}}; },     Settle::kEachStep},
    {"OnePixelLeftAndUp",             kStem,   [](Point p) { return std::vector{p + Point{-1, -1}}; },   Settle::kEachStep},
    {"Diagonal",                      kStem,   [](Point p) { return Line(p, p + Point{40, 40}, 40); },   Settle::kEachStep},
    {"LongPath",                      kStem,   LongPath,                                                 Settle::kAtTheEnd},
    // Step by step: the window stands at the end before it has moved at all.
    {"ThereAndBack",                  kStem,   [](Point p) { return ThereAndBack(p, {150, -60}, 15); },  Settle::kEachStep},
    {"FastMoveOffTheWindow",          kStem,   [](Point p) { return std::vector{p + Point{600, 450}}; }, Settle::kAtTheEnd},
    {"PastTheTopLeftOfTheScreen",     kStem,   [](Point p) { return Line(p, {5, 5}, 10); },              Settle::kAtTheEnd},
    {"PastTheBottomRightOfTheScreen", kStem,   [](Point p) { return Line(p, {1275, 1019}, 10); },        Settle::kAtTheEnd},
    {"GrabbedByTheTopRow",            kTopRow, [](Point p) { return Line(p, p + Point{-20, 30}, 5); },   Settle::kEachStep},
};
// clang-format on

class DragPath : public DragTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(DragPath, PutsThePressedPixelUnderThePointer) {
  const DragCase& c = GetParam();
  PressAt(c.grab);
  for (Point p : c.path(start_ + c.grab)) {
    const bool each_step = c.settle == Settle::kEachStep;
    x_.MovePointer(p, each_step ? Flush::kNow : Flush::kLater);
    if (each_step) ExpectAt(Placed(p - c.grab));
  }
  const Point pointer = c.path(start_ + c.grab).back();
  WaitForPointer(pointer);
  ExpectAt(Placed(pointer - c.grab));
  Release(1);
  // The drag is over: the pointer moves on alone.
  x_.MovePointer(pointer + Point{17, -9});
  ExpectStaysAt(Placed(pointer - c.grab));
  ExpectPointerFree();
}

INSTANTIATE_TEST_SUITE_P(Drag, DragPath, ::testing::ValuesIn(kDrags),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DragTest, DoubleClickIsNothingButTwoDrags) {
  const Point p = PressAt(kStem);
  Release(1);
  x_.Press(1);
  Release(1);
  ExpectStaysAt(start_);
  ExpectPointerFree();

  // A second press that follows at once and then moves drags from where it was pressed.
  x_.Press(1);
  Release(1);
  x_.Press(1);
  x_.MovePointer(p + Point{8, 4});
  ExpectAt(start_ + Point{8, 4});
  Release(1);
  x_.MovePointer(p + Point{30, 30});
  ExpectStaysAt(start_ + Point{8, 4});
  ExpectPointerFree();
}

TEST_F(DragTest, RepaintsWhatComesBackFromPastTheScreensEdge) {
  const Point p = PressAt(kStem);
  for (Point q : {Point{5, 5}, p}) {
    Move(q);
    WaitForPointer(q);
    ExpectAt(Placed(q - kStem));
  }
  Release(1);
  // Two thirds of the window were off the screen, with nothing kept of them (unless the window
  // manager kept the window on the screen).
  EXPECT_TRUE(PixelsBecome(ExpectedPixels()));
}

TEST_F(DragTest, PressWhileAnotherWindowIsActiveDragsAtOnce) {
  // A window of our own, managed like any other, takes the focus away from the program.
  const Window other = XCreateSimpleWindow(x_.Dpy(), x_.Root(), 900, 700, 60, 60, 0, 0, 0);
  XSizeHints place{};
  place.flags = USPosition;  // well away from the program's window
  XSetWMNormalHints(x_.Dpy(), other, &place);
  XMapWindow(x_.Dpy(), other);
  ASSERT_TRUE(WaitUntil([&] { return x_.Viewable(other); }));
  const auto active = [&]() -> Window {
    const auto p = x_.GetProperty(x_.Root(), "_NET_ACTIVE_WINDOW");
    return p && !p->items.empty() ? static_cast<Window>(p->items[0]) : None;
  };
  if (UnderWindowManager()) {
    ASSERT_TRUE(WaitUntil([&] { return active() == other; })) << "the other window is not active";
  } else {
    XSetInputFocus(x_.Dpy(), other, RevertToPointerRoot, CurrentTime);
  }

  const Point p = PressAt(kStem);
  Move(p + Point{-30, 20});
  ExpectAt(start_ + Point{-30, 20});
  Release(1);
  if (UnderWindowManager()) {
    EXPECT_TRUE(WaitUntil([&] { return active() == window_; })) << "the press does not activate";
  }
  ExpectPointerFree();
  x_.DestroyManaged(other);
}

TEST_F(DragTest, ModifierKeysChangeNothing) {
  for (KeySym key : {XK_Shift_L, XK_Control_L}) {
    SCOPED_TRACE(XKeysymToString(key));
    const Point from = Position();
    x_.PressKey(key);
    const Point p = PressAt(kStem);
    for (Point q : Line(p, p + Point{25, -15}, 5)) x_.MovePointer(q);
    ExpectAt(from + Point{25, -15});
    Release(1);
    x_.ReleaseKey(key);
    ExpectPointerFree();
  }
}

// The heaviest test for the server by far; CTest runs one at a time.
class FloodTest : public DragTest {};

TEST_F(FloodTest, MotionsAsFastAsTheyGoEndExactlyUnderThePointer) {
  const Point p = PressAt(kStem);
  constexpr int kMotions = 20000;
  for (int i = 0; i < kMotions - 1; ++i) {
    // A zigzag over a box around the press; consecutive positions always differ.
    x_.MovePointer(p + Point{(i * 7) % 301 - 150, (i * 13) % 201 - 100}, Flush::kLater);
    if (i % 256 == 0) XFlush(x_.Dpy());
  }
  // The last one outside that box, so the window cannot have stood there before.
  const Point last = p + Point{163, 121};
  x_.MovePointer(last);
  WaitForPointer(last);
  const auto sent = Clock::now();
  // Slow progress is fine; the deadline only runs while the window stands still.
  EXPECT_EQ(WaitForPosition(last - kStem), last - kStem);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent);
  RecordProperty("catch_up_ms", static_cast<int>(ms.count()));
  std::cout << "caught up " << ms.count() << " ms after the last motion\n";
  Release(1);
  ExpectStaysAt(last - kStem);
  ExpectPointerFree();
}

TEST_F(FloodTest, ASignalEndsTheProgramInTheMiddleOfOne) {
  const Point p = PressAt(kStem);
  const auto zigzag = [&](int i) { return p + Point{(i * 7) % 301 - 150, (i * 13) % 201 - 100}; };
  // Never waiting for the server: the motions come as fast as it can make them.
  int sent = 0;
  const auto send = [&](int count) {
    for (int i = 0; i < count; ++i) x_.MovePointer(zigzag(sent++), Flush::kLater);
    XFlush(x_.Dpy());
  };
  while (sent < 10000) send(256);
  const EndRequest& request = CurrentPlatform().end_requests.front();
  request.ask(program_);
  const auto signalled = Clock::now();
  // The flood goes on until the program has gone, for a generous while at most.
  bool ended_during_the_flood = false;
  while (Clock::now() - signalled < 30s) {
    if (!program_.Running()) {
      ended_during_the_flood = true;
      break;
    }
    send(64);
  }
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - signalled);
  const int after = sent - 10000;
  XSync(x_.Dpy(), False);
  const auto status = WaitForExit(kPatience);
  ASSERT_TRUE(status) << "still running after " << request.name;
  EXPECT_EQ(status->Describe(), "exit code 0");
  EXPECT_TRUE(ended_during_the_flood) << "the program ended only once the motions stopped";
  RecordProperty("signal_to_exit_ms", static_cast<int>(ms.count()));
  std::cout << "ended " << ms.count() << " ms after " << request.name << ", " << after
            << " motions sent meanwhile\n";
}

// The window manager's own process in the group that start_wm.sh leads: some run inside
// dbus-run-session.
pid_t WindowManagerProcess(pid_t group, std::string_view name) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    // pid (comm) state ppid pgrp ...
    const std::size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 1));
    std::string state;
    pid_t parent = 0, pgrp = 0;
    rest >> state >> parent >> pgrp;
    if (pgrp == group && line.substr(open + 1, close - open - 1) == name) return std::stoi(pid);
  }
  return group;
}

// When the window manager dies, the moves that it was still holding are lost. A reparenting one
// (openbox) leaves the window back on the root, where it stood; mutter never put the frameless
// window in a frame, so only the end of its selection's owner tells. Stopped first, either
// holds the moves of a whole drag.
TEST(DragAfterTheWindowManagerDied, StartsFromWhereTheWindowReallyIs) {
  const std::string_view wm_name = CurrentWindowManager().name;
  if (wm_name != "openbox" && wm_name != "mutter")
    GTEST_SKIP() << "stops and kills an openbox or a mutter of its own";
  OwnScreen own;
  XClient x(own.server.Display());
  Process program = StartProgram({{"DISPLAY", own.server.Display()}});
  const Window window = WaitForWindow(x, program);
  ASSERT_NE(window, None) << program.Stderr();
  ASSERT_TRUE(x.Ping(window));
  const auto position = [&] { return x.RootPosition(window); };
  const Point start = position();
  x.MovePointer(start + kStem);
  x.Press(1);
  const Point nudged = start + Point{1, 0};
  x.MovePointer(nudged + kStem);
  ASSERT_EQ(WaitForValue(position, nudged), nudged);

  const pid_t wm = WindowManagerProcess(own.wm->Pid(), wm_name);
  kill(wm, SIGSTOP);
  for (Point p : Line(nudged + kStem, nudged + kStem + Point{90, 60}, 30)) x.MovePointer(p);
  x.Release(1);
  ASSERT_TRUE(x.Ping(window)) << "the program has not handled the drag";
  EXPECT_EQ(position(), nudged) << "a stopped window manager moved the window";
  const Atom selection = x.AtomOf("WM_S0");
  ASSERT_NE(XGetSelectionOwner(x.Dpy(), selection), None);
  kill(wm, SIGKILL);
  ASSERT_TRUE(WaitUntil([&] { return XGetSelectionOwner(x.Dpy(), selection) == None; }))
      << "the window manager's selection outlives it";
  ASSERT_TRUE(WaitUntil([&] { return x.FrameOf(window) == window; }))
      << "the window does not come back to the root";
  const Point there = position();
  ASSERT_TRUE(x.Ping(window));

  const Point p = there + kStem;
  x.MovePointer(p);
  x.Press(1);
  x.MovePointer(p + Point{10, 10});
  const Point dragged = there + Point{10, 10};
  EXPECT_EQ(WaitForValue(position, dragged), dragged)
      << "the drag starts from where the program believed the window to be";
  x.Release(1);
  program.Stop(SIGTERM);
}

}  // namespace
}  // namespace screen
