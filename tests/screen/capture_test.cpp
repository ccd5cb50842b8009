// The pointer capture through real input: which presses take the pointer from everybody else,
// and where each press goes. The form holds the pointer from a left press on the figure to the
// left release and then receives everything; without that, only what is over its figure, and
// any other client can grab the pointer. Presses of other buttons on the figure, the wheel and
// the side buttons among them, take nothing.

#include "ProgramTest.h"

namespace screen {
namespace {

// Places, in the window at its first position.
constexpr Point kGround{30, 200};  // the white ground below the cap
constexpr Point kBottomRight{279, 279};
constexpr Point kTopLeft{0, 0};
constexpr Point kBeside{-50, 140};  // on the window below, beside the program's
// Off both windows, at (1200, 1000) on the screen: only for presses that the capture brings to
// the program, since a window manager may open a menu at a press on the root window.
constexpr Point kFarOff{953, 893};

enum class Act { kPress, kClick, kRelease };
struct Step {
  Act act;
  unsigned button;
  Point at;
};
// What the program does with the press under test.
enum class Outcome {
  kEnds,   // it ends with exit code 0
  kDrags,  // moving the pointer moves the window with it
  kStays,  // it runs on, and the window stays where it is, during and after the press
};
enum class Grab { kFree, kProgram };  // who may grab the pointer after the steps before
// Whether the steps before are sent and handled before the press, or the press follows them at
// once, so that it is in the program's queue before the program has seen the first of them.
enum class Timing { kAfterTheProgram, kQueued };

// Whether the press under test reaches the window below the program's.
enum class Goes { kToTheProgram, kBelow };

struct CaptureCase {
  std::string name;
  std::vector<Step> before;  // their buttons stay held unless clicked or released
  Act act;                   // press or click
  unsigned button;
  Point at;
  Outcome outcome;
  Goes goes;
  Grab grab;  // after `before`; for kQueued, after the press
  Timing timing = Timing::kAfterTheProgram;
};

void PrintTo(const CaptureCase& c, std::ostream* out) {
  *out << c.name;
}

const Step kDrag{Act::kPress, 1, kStem};
const Step kMiddleClick{Act::kClick, 2, kStem};
const Step kLeftRelease{Act::kRelease, 1, kStem};
std::vector<CaptureCase> Cases() {
  using enum Act;
  using enum Outcome;
  using enum Goes;
  using enum Grab;
  using enum Timing;
  // clang-format off
  std::vector<CaptureCase> cases = {
      // The right button ends the program wherever the program receives its press.
      {"RightPressOnTheFigure",                            {},                                  kPress, 3, kStem,        kEnds,  kToTheProgram, kFree},
      {"RightPressDuringADrag",                            {kDrag},                             kPress, 3, kStem,        kEnds,  kToTheProgram, kProgram},
      // The window cannot have followed yet: the pointer is over a spot when the press comes.
      {"RightPressOverASpotDuringADrag",                   {kDrag},                             kPress, 3, kSpot,        kEnds,  kToTheProgram, kProgram},
      {"RightPressOverASpotAfterAMiddleClickEndedTheDrag", {kDrag, kMiddleClick},               kPress, 3, kSpot,        kEnds,  kToTheProgram, kProgram},
      {"RightPressFarOffWhileTheLeftIsHeld",               {kDrag, kMiddleClick},               kPress, 3, kFarOff,      kEnds,  kToTheProgram, kProgram},

      // Without the capture, presses over key colour go to the window below.
      {"LeftPressOnASpot",                                 {},                                  kPress, 1, kSpot,        kStays, kBelow,        kFree},
      {"RightPressOnASpot",                                {},                                  kPress, 3, kSpot,        kStays, kBelow,        kFree},
      {"LeftPressOnTheGround",                             {},                                  kPress, 1, kGround,      kStays, kBelow,        kFree},
      {"RightPressOnTheGround",                            {},                                  kPress, 3, kGround,      kStays, kBelow,        kFree},
      {"LeftPressOnTheBottomRightCorner",                  {},                                  kPress, 1, kBottomRight, kStays, kBelow,        kFree},
      {"RightPressOnTheBottomRightCorner",                 {},                                  kPress, 3, kBottomRight, kStays, kBelow,        kFree},
      {"LeftPressOnTheTopLeftCorner",                      {},                                  kPress, 1, kTopLeft,     kStays, kBelow,        kFree},
      {"RightPressOnTheTopLeftCorner",                     {},                                  kPress, 3, kTopLeft,     kStays, kBelow,        kFree},

      // The wheel neither ends nor starts a drag; a middle click ends it, a left press starts it.
      {"WheelUpDuringADrag",                               {kDrag},                             kClick, 4, kStem,        kDrags, kToTheProgram, kProgram},
      {"WheelDownDuringADrag",                             {kDrag},                             kClick, 5, kStem,        kDrags, kToTheProgram, kProgram},
      {"WheelOnTheFigure",                                 {},                                  kClick, 4, kStem,        kStays, kToTheProgram, kFree},
      {"MiddlePressDuringADrag",                           {kDrag},                             kPress, 2, kStem,        kDrags, kToTheProgram, kProgram},
      {"MiddleClickDuringADrag",                           {kDrag},                             kClick, 2, kStem,        kStays, kToTheProgram, kProgram},
      {"LeftPressAfterAMiddleClickEndedTheDrag",           {kDrag, kMiddleClick, kLeftRelease}, kPress, 1, kStem,        kDrags, kToTheProgram, kFree},

      // The middle button and the buttons past the third (below), held on the figure, leave
      // the pointer to everybody.
      {"RightPressBelowWhileButton8IsHeld",                {{kPress, 8, kStem}},                kPress, 3, kBeside,      kStays, kBelow,        kFree},
      {"LeftPressBelowWhileTheMiddleIsHeld",               {{kPress, 2, kStem}},                kPress, 1, kBeside,      kStays, kBelow,        kFree},

      // A press that the server hands to the program only through the automatic grab of an
      // earlier press on the figure is not the program's: it starts no drag and ends nothing.
      {"LeftPressBelowQueuedBehindAMiddlePress",           {{kPress, 2, kStem}},                kPress, 1, kBeside,      kStays, kToTheProgram, kFree,    kQueued},
      {"LeftPressBelowQueuedBehindAButton8Press",          {{kPress, 8, kStem}},                kPress, 1, kBeside,      kStays, kToTheProgram, kFree,    kQueued},
      {"RightPressBelowQueuedBehindAMiddlePress",          {{kPress, 2, kStem}},                kPress, 3, kBeside,      kStays, kToTheProgram, kFree,    kQueued},
  };
  // clang-format on
  for (unsigned button = 4; button <= 9; ++button) {
    cases.push_back({"LeftPressBelowWhileButton" + std::to_string(button) + "IsHeld",
                     {{kPress, button, kStem}},
                     kPress,
                     1,
                     kBeside,
                     kStays,
                     kBelow,
                     kFree});
  }
  return cases;
}

class CaptureTable : public ProgramTest, public ::testing::WithParamInterface<CaptureCase> {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (HasFatalFailure()) return;
    for (Point p : {kStem}) ASSERT_TRUE(Toadstool().Opaque(p.x, p.y)) << ToString(p);
    for (Point p : {kSpot, kGround, kBottomRight, kTopLeft})
      ASSERT_FALSE(Toadstool().Opaque(p.x, p.y)) << ToString(p);
    start_ = Position();
  }
  void TearDown() override {
    // Buttons past the fifth have no state bits, so nobody else knows that they are down.
    for (unsigned button = 6; button <= 9; ++button) x_.Release(button, Flush::kLater);
    ProgramTest::TearDown();
  }

  void Do(Act act, unsigned button, Point at, bool flush) {
    x_.MovePointer(start_ + at, Flush::kLater);
    if (act != Act::kRelease) x_.Press(button, Flush::kLater);
    if (act != Act::kPress) x_.Release(button, Flush::kLater);
    if (flush) XSync(x_.Dpy(), False);
  }

  void ExpectGrab(Grab grab) {
    if (grab == Grab::kFree) {
      EXPECT_TRUE(WaitUntil([&] { return x_.TryGrabPointer() == GrabSuccess; }, 2s, 10ms))
          << "the program holds the pointer";
      return;
    }
    ASSERT_TRUE(x_.Ping(window_));
    // A window manager's click-to-focus grab (kwin's) may hand the press on only after the
    // ping has been answered.
    EXPECT_TRUE(WaitUntil([&] { return x_.TryGrabPointer() == AlreadyGrabbed; }, 2s, 10ms))
        << "the program does not hold the pointer";
  }

  void ReleaseAll() {
    for (unsigned button = 6; button <= 9; ++button) x_.Release(button, Flush::kLater);
    x_.ReleaseEverything();
    ASSERT_TRUE(WaitUntil([&] { return x_.PointerButtons() == 0; })) << "buttons stay down";
  }

  Point start_;
};

TEST_P(CaptureTable, PressGoesWhereTheCaptureSays) {
  const CaptureCase& c = GetParam();
  const bool queued = c.timing == Timing::kQueued;
  for (const Step& step : c.before) {
    Do(step.act, step.button, step.at, !queued);
    if (!queued) {
      ASSERT_TRUE(x_.Ping(window_)) << "the program does not answer";
    }
  }
  if (!queued) ExpectGrab(c.grab);

  const Point p = start_ + c.at;
  Do(c.act, c.button, c.at, true);
  if (queued) ExpectGrab(c.grab);
  if (c.goes == Goes::kBelow) {
    const auto press = x_.WaitForButtonPress(underlay_, kPatience);
    ASSERT_TRUE(press) << "the window below saw no press";
    EXPECT_EQ((Point{press->x_root, press->y_root}), p);
  }

  switch (c.outcome) {
    case Outcome::kEnds: {
      const auto status = WaitForExit();
      ASSERT_TRUE(status) << "still running";
      EXPECT_EQ(status->Describe(), "exit code 0");
      return;
    }
    case Outcome::kDrags:
      x_.MovePointer(p + Point{12, 7});
      {
        const Point moved = start_ + Point{12, 7};
        EXPECT_EQ(WaitForPosition(moved), moved);
      }
      break;
    case Outcome::kStays:
      // Were the press the program's, this would drag the window, or have ended the program.
      for (int step = 1; step <= 3; ++step) x_.MovePointer(p + Point{10 * step, 7 * step});
      ExpectStaysAt(start_);
      ReleaseAll();
      // A drag that the release did not end would go on over the figure.
      x_.MovePointer(start_ + kStem);
      x_.MovePointer(start_ + kStem + Point{6, 4});
      ExpectStaysAt(start_);
      ASSERT_TRUE(program_.Running()) << program_.Outcome()->Describe();
      break;
  }
  ReleaseAll();
  ExpectPointerFree();
}

INSTANTIATE_TEST_SUITE_P(Capture, CaptureTable, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

// Losing the capture is no release: hidden and shown again by another client while the left
// button is held, the window has lost its grab, so the pointer is free for everybody, but the
// drag goes on with the next move that reaches it, until a release over the figure.
class CaptureLost : public ProgramTest {};

TEST_F(CaptureLost, IsNoRelease) {
  const Point start = Position();
  x_.MovePointer(start + kStem);
  x_.Press(1);
  const Point dragged = start + Point{10, 0};
  x_.MovePointer(dragged + kStem);
  ASSERT_EQ(WaitForPosition(dragged), dragged);

  XUnmapWindow(x_.Dpy(), window_);
  x_.Sync();
  ASSERT_TRUE(WaitUntil([&] { return !x_.Viewable(window_); }));
  // A window manager that is still letting go of the window may drop the first map request.
  ASSERT_TRUE(WaitUntil(
      [&] {
        XMapWindow(x_.Dpy(), window_);
        x_.Sync();
        return WaitUntil([&] { return ShownInFrame(x_, window_); }, 1s);
      },
      kPatience, 0ms));
  ASSERT_TRUE(x_.Ping(window_));
  const Point back = Position();
  EXPECT_TRUE(WaitUntil([&] { return x_.TryGrabPointer() == GrabSuccess; }, 2s, 10ms))
      << "the program still holds the pointer";

  const Point moved = back + Point{5, 3};
  x_.MovePointer(moved + kStem);
  EXPECT_EQ(WaitForPosition(moved), moved) << "the drag ended with the capture";
  Release(1);
  x_.MovePointer(moved + kStem + Point{6, 6});
  ExpectStaysAt(moved);
}

// A display with two screens: a drag's motions that the capture brings from the other one carry
// coordinates of that screen, which must not move the window.
TEST(CaptureOnTwoScreens, MotionsOnTheOtherScreenMoveNothing) {
  OwnScreen own("1280x1024x24", {"-screen", "1", "800x600x24"});
  XClient x(own.server.Display());
  Process program = StartProgram({{"DISPLAY", own.server.Display()}});
  const Window window = WaitForWindow(x, program);
  ASSERT_NE(window, None) << program.Stderr();
  ASSERT_TRUE(x.Ping(window));
  const Point start = x.RootPosition(window);
  x.MovePointer(start + kStem);
  x.Press(1);
  const auto position = [&] { return x.RootPosition(window); };
  const Point dragged = start + Point{10, 0};
  x.MovePointer(dragged + kStem);
  ASSERT_EQ(WaitForValue(position, dragged), dragged);

  // XTest's motions stay on their screen here; a warp crosses to the other one.
  ASSERT_EQ(ScreenCount(x.Dpy()), 2);
  for (Point there : {Point{400, 300}, Point{700, 20}}) {
    XWarpPointer(x.Dpy(), None, RootWindow(x.Dpy(), 1), 0, 0, 0, 0, there.x, there.y);
    x.Sync();
  }
  Window root = None, child = None;
  int rx = 0, ry = 0, wx = 0, wy = 0;
  unsigned mask = 0;
  ASSERT_FALSE(XQueryPointer(x.Dpy(), x.Root(), &root, &child, &rx, &ry, &wx, &wy, &mask))
      << "the pointer stays on the first screen";
  ASSERT_TRUE(x.Ping(window));
  // A window manager may pass a move on later; give it a moment to show.
  const auto deadline = Clock::now() + 300ms;
  while (Clock::now() < deadline && position() == dragged) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(position(), dragged) << "moved by the other screen's motions";

  // Back on this screen the drag goes on.
  const Point back = start + Point{20, 5};
  XWarpPointer(x.Dpy(), None, x.Root(), 0, 0, 0, 0, back.x + kStem.x, back.y + kStem.y);
  x.Sync();
  EXPECT_EQ(WaitForValue(position, back), back);
  x.Release(1);
  program.Stop(SIGTERM);
  if (HasFailure()) std::cerr << "the program's stderr:\n" << program.Stderr();
}

}  // namespace
}  // namespace screen
