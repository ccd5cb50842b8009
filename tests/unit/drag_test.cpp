// The program's mouse handlers, driven through the class library's pointer delivery on a
// recording window system. The window starts at (247, 107); presses without the capture reach
// the handlers only over the figure, so the tests press on pixels of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PrintTo.h"
#include "ProgramForm.h"
#include "TestApplication.h"
#include "Unit1.h"

using namespace vcl;

namespace {

constexpr int kLeft = 247;
constexpr int kTop = 107;

enum class State { Idle, Dragging };
enum class Program { RunsOn, Ends };

struct Transition {
  const char* name;
  State from;
  TWindowEvent event;  // in client coordinates of the window at its start
  Program program;
  State to;
  TPoint grab;  // the grab point of the next state, when Dragging
};

TWindowEvent At(TWindowEvent e) {
  e.PointerOnScreen.X += kLeft;
  e.PointerOnScreen.Y += kTop;
  return e;
}

using enum State;
using enum Program;
using enum TMouseButton;

// clang-format off
const Transition kTransitions[] = {
    {"idle left press",                  Idle,     At(MouseDown(mbLeft, 135, 200)),                     RunsOn, Dragging, {135, 200}},
    {"idle right press",                 Idle,     At(MouseDown(mbRight, 135, 200)),                    Ends,   Idle,     {}},
    {"idle middle press",                Idle,     At(MouseDown(mbMiddle, 135, 200)),                   RunsOn, Idle,     {}},
    {"idle move",                        Idle,     At(MouseMove(30, 40, ssLeft)),                       RunsOn, Idle,     {}},
    {"idle left release",                Idle,     At(MouseUp(mbLeft, 135, 200, ssLeft)),               RunsOn, Idle,     {}},
    {"idle right release",               Idle,     At(MouseUp(mbRight, 135, 200, ssRight)),             RunsOn, Idle,     {}},
    {"dragging left press",              Dragging, At(MouseDown(mbLeft, 70, 80, ssLeft)),               RunsOn, Dragging, {70, 80}},
    {"dragging right press",             Dragging, At(MouseDown(mbRight, 400, -50, ssLeft)),            Ends,   Dragging, {100, 100}},
    {"dragging middle press",            Dragging, At(MouseDown(mbMiddle, 100, 100, ssLeft)),           RunsOn, Dragging, {100, 100}},
    {"dragging left release",            Dragging, At(MouseUp(mbLeft, 100, 100, ssLeft)),               RunsOn, Idle,     {}},
    {"dragging right release",           Dragging, At(MouseUp(mbRight, 100, 100, ssLeft | ssRight)),    RunsOn, Idle,     {}},
    {"dragging middle release far away", Dragging, At(MouseUp(mbMiddle, -300, 900, ssLeft | ssMiddle)), RunsOn, Idle,     {}},
};
// clang-format on

TEST(Drag, StateTable) {
  for (const Transition& c : kTransitions) {
    SCOPED_TRACE(c.name);
    ProgramForm fresh;
    if (c.from == State::Dragging) fresh.Grab(100, 100);
    fresh.NewCalls();

    fresh.Send(c.event);
    EXPECT_EQ(fresh.t.App.Terminated(), c.program == Ends);
    EXPECT_EQ(Form1->Left(), kLeft) << "a press or release never moves the window";
    EXPECT_EQ(Form1->Top(), kTop);
    for (const std::string& call : fresh.NewCalls()) EXPECT_NE(call.rfind("Move", 0), 0u);

    // A probe move tells the state: only a drag moves the window, to pointer less grab point.
    fresh.Send(MouseMove(600, 500, ssLeft));
    if (c.to == State::Dragging) {
      EXPECT_EQ(Form1->Left(), 600 - c.grab.X);
      EXPECT_EQ(Form1->Top(), 500 - c.grab.Y);
    } else {
      EXPECT_EQ(Form1->Left(), kLeft);
      EXPECT_EQ(Form1->Top(), kTop);
      for (const std::string& call : fresh.NewCalls()) EXPECT_NE(call.rfind("Move", 0), 0u);
    }
  }
}

TEST(Drag, EachMoveWritesLeftThenTopAndOnlyWhatChanged) {
  struct Case {
    const char* name;
    int dx, dy;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"only x", 1, 0, {"Move 248 107"}},
      {"only y", 0, 1, {"Move 247 108"}},
      {"both, in two writes", -3, 5, {"Move 244 107", "Move 244 112"}},
      {"the grab point itself", 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramForm fresh;
    fresh.Grab(100, 100);
    fresh.NewCalls();
    fresh.Send(MouseMove(kLeft + 100 + c.dx, kTop + 100 + c.dy, ssLeft));
    EXPECT_EQ(fresh.NewCalls(), c.calls);
  }
}

TEST(Drag, MovesFollowThePointerWithoutWaitingForTheServer) {
  ProgramForm s;
  s.Grab(100, 100);
  // The server has not reported any of these moves yet: each is computed from the position
  // the form has set, so the grab point stays under the pointer at every step.
  for (int i = 1; i <= 100; ++i) {
    s.Send(MouseMove(kLeft + 100 + 7 * i, kTop + 100 - 3 * i, ssLeft));
    ASSERT_EQ(Form1->Left(), kLeft + 7 * i);
    ASSERT_EQ(Form1->Top(), kTop - 3 * i);
  }
  EXPECT_EQ(s.t.Windows->Only().Position, (TPoint{kLeft + 700, kTop - 300}));
}

TEST(Drag, MiddleReleaseEndsTheDragUntilTheNextLeftPress) {
  ProgramForm s;
  s.Grab(100, 100);
  s.Send(MouseDown(TMouseButton::mbMiddle, kLeft + 100, kTop + 100, ssLeft));
  s.Send(MouseMove(kLeft + 110, kTop + 100, ssLeft | ssMiddle));
  EXPECT_EQ(Form1->Left(), kLeft + 10) << "a middle press leaves the drag going";
  s.Send(MouseUp(TMouseButton::mbMiddle, kLeft + 110, kTop + 100, ssLeft | ssMiddle));
  s.NewCalls();
  s.Send(MouseMove(kLeft + 200, kTop + 200, ssLeft));
  EXPECT_EQ(Form1->Left(), kLeft + 10);
  EXPECT_TRUE(s.NewCalls().empty());
}

TEST(Drag, ModifierKeysChangeNothing) {
  ProgramForm s;
  s.Grab(100, 100);
  s.Send(MouseMove(kLeft + 110, kTop + 110, ssLeft | ssShift | ssCtrl | ssAlt));
  EXPECT_EQ(Form1->Left(), kLeft + 10);
  EXPECT_EQ(Form1->Top(), kTop + 10);
}

}  // namespace
