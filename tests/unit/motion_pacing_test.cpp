// Pointer motions held back while the window manager has not answered the form's moves: the
// program's own form on a recording window system, whose clock moves only when a test sets it
// or while the loop waits. The press is at (300, 200) on the window at (247, 107), so a motion
// to (x, y) puts the window at (x - 53, y - 93); the left button is held during every motion.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "PrintTo.h"
#include "TestApplication.h"
#include "Unit1.h"

using namespace vcl;
using namespace std::chrono_literals;

namespace {

struct Pacing {
  Pacing() {
    t.App.CreateForm(Form1);
    t.Windows->Calls.clear();
    start = t.Windows->Clock;
    // Every motion that reaches the handler, with the time it came.
    const TMouseMoveEvent handler = Form1->OnMouseMove;
    Form1->OnMouseMove = [this, handler](TObject* sender, TShiftState shift, int x, int y) {
      delivered.push_back({Form1->Left() + x, Form1->Top() + y});
      deliveredAt.push_back(t.Windows->Clock - start);
      handler(sender, shift, x, y);
    };
  }
  ~Pacing() { Form1 = nullptr; }

  // Queues the events and dispatches what the loop would without waiting.
  void Deliver(std::initializer_list<TWindowEvent> events) {
    for (TWindowEvent e : events) {
      e.Window = Form1->Handle();
      t.Windows->Queue.push_back(e);
    }
    t.App.ProcessMessages();
  }
  // An event that comes while the loop waits, `after` the start of the test.
  void Arrive(std::chrono::milliseconds after, TWindowEvent e) {
    e.Window = Form1->Handle();
    t.Windows->Arrivals.push_back({start + after, e});
  }
  // The report by which the window manager answers the last move.
  TWindowEvent Answer() const {
    return Configure(t.Windows->Only().Position, t.Windows->NextSerial - 1);
  }
  std::vector<std::string> NewCalls() {
    auto calls = std::move(t.Windows->Calls);
    t.Windows->Calls.clear();
    return calls;
  }

  TestApplication t;
  TTimePoint start;
  std::vector<TPoint> delivered;
  std::vector<TTimePoint::duration> deliveredAt;
};

using Calls = std::vector<std::string>;

TEST(MotionPacing, AMotionWaitsUntilEveryMoveIsAnsweredAndOnlyTheNewestGoesOn) {
  Pacing p;
  p.Deliver({MouseDown(TMouseButton::mbLeft, 300, 200), MouseMove(300, 200, ssLeft)});
  p.Deliver({MouseMove(310, 200, ssLeft)});
  EXPECT_EQ(p.NewCalls(), (Calls{"CapturePointer 1 0", "Move 257 107"}))
      << "a motion that moved nothing holds nothing";

  p.Deliver({MouseMove(320, 210, ssLeft), MouseMove(330, 220, ssLeft)});
  EXPECT_EQ(p.NewCalls(), Calls{}) << "held while the move is unanswered";
  p.Deliver({Configure({247, 107}, 0)});
  EXPECT_EQ(p.NewCalls(), Calls{}) << "a report from before the move is no answer";
  p.Deliver({p.Answer()});
  EXPECT_EQ(p.NewCalls(), (Calls{"Move 277 107", "Move 277 127"}))
      << "the newest motion, once the move is answered";

  p.Deliver({MouseMove(340, 230, ssLeft), Configure({277, 107}, 2), MouseMove(350, 240, ssLeft)});
  EXPECT_EQ(p.NewCalls(), Calls{}) << "the first of the two moves was answered, not the second";
  p.Deliver({p.Answer()});
  EXPECT_EQ(p.NewCalls(), (Calls{"Move 297 127", "Move 297 147"}));
  EXPECT_EQ(p.delivered, (std::vector<TPoint>{{300, 200}, {310, 200}, {330, 220}, {350, 240}}));
}

TEST(MotionPacing, AWindowManagerThatNeverAnswersCostsAMotionTheDeadlineAtMost) {
  Pacing p;
  p.Arrive(0ms, MouseDown(TMouseButton::mbLeft, 300, 200));
  p.Arrive(1ms, MouseMove(310, 200, ssLeft));  // moves, and nothing ever answers
  p.Arrive(2ms, MouseMove(320, 210, ssLeft));
  p.Arrive(20ms, MouseMove(330, 220, ssLeft));
  p.Arrive(120ms, MouseMove(340, 230, ssLeft));  // long after the moves before it
  p.Arrive(200ms, MouseDown(TMouseButton::mbRight, 340, 230));
  p.t.App.Run();
  EXPECT_EQ(p.delivered, (std::vector<TPoint>{{310, 200}, {330, 220}, {340, 230}}));
  EXPECT_EQ(p.deliveredAt, (std::vector<TTimePoint::duration>{1ms, 51ms, 120ms}))
      << "held until 50 ms after the last write, and not at all once that has passed";
}

TEST(MotionPacing, AWindowSystemWhoseMovesAreDoneAtOnceHasNoMotionWait) {
  Pacing p;
  p.t.Windows->MovesDoneAtOnce = true;
  p.Arrive(0ms, MouseDown(TMouseButton::mbLeft, 300, 200));
  p.Arrive(1ms, MouseMove(310, 200, ssLeft));
  p.Arrive(2ms, MouseMove(320, 210, ssLeft));
  p.Arrive(3ms, MouseMove(330, 220, ssLeft));
  p.Arrive(4ms, MouseDown(TMouseButton::mbRight, 330, 220));
  p.t.App.Run();
  EXPECT_EQ(p.delivered, (std::vector<TPoint>{{310, 200}, {320, 210}, {330, 220}}));
  EXPECT_EQ(p.deliveredAt, (std::vector<TTimePoint::duration>{1ms, 2ms, 3ms}))
      << "each as it comes, none held for an answer";
}

TEST(MotionPacing, AnyOtherEventLetsTheHeldMotionThroughFirst) {
  enum class Program { RunsOn, Ends };
  using enum Program;
  const Calls moved{"Move 267 107", "Move 267 117"};  // the held motion's, to (320, 210)
  struct Case {
    const char* name;
    TWindowEvent event;
    Calls calls;  // after those of the held motion
    Program program;
  };
  TWindowEvent paint;
  paint.Kind = TWindowEventKind::Paint;
  paint.Rects = {{0, 0, 10, 10}};
  TWindowEvent close;
  close.Kind = TWindowEventKind::CloseRequest;
  // clang-format off
  const Case cases[] = {
      {"the left release, which ends the drag and the capture", MouseUp(TMouseButton::mbLeft, 320, 210, ssLeft),    {"ReleaseCapture 0"},                 RunsOn},
      {"a right press, which ends the program",                 MouseDown(TMouseButton::mbRight, 320, 210, ssLeft), {},                                   Ends},
      {"a paint",                                               paint,                                              {"DrawBitmap 280x280 at 0 0 clip 1"}, RunsOn},
      {"a close request",                                       close,                                              {},                                   Ends},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pacing p;
    p.Deliver({MouseDown(TMouseButton::mbLeft, 300, 200), MouseMove(310, 200, ssLeft)});
    p.NewCalls();
    p.Deliver({MouseMove(320, 210, ssLeft), c.event});
    Calls expected = moved;
    expected.insert(expected.end(), c.calls.begin(), c.calls.end());
    EXPECT_EQ(p.NewCalls(), expected);
    EXPECT_EQ(p.t.App.Terminated(), c.program == Ends);
  }
}

}  // namespace
