// The class library's form: building it from its description, its window, painting, and how
// pointer events, positions and errors reach it. A recording window system stands in for X11.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "PrintTo.h"
#include "ProgramForm.h"
#include "TestApplication.h"
#include "Unit1.h"
#include "vcl/Platform.h"

using namespace vcl;

namespace {

// Making the ProgramForm does all the work here: the checks read what the program's own start left
// in Form1 and in the recorded calls. The two checks on size are separate on purpose. The image
// keeps its stored width of 273, while the client area comes out at 280, the width of the bitmap.
TEST(Form, IsBuiltFromItsDescriptionAndHasItsWindowShapedBeforeItIsShown) {
  ProgramForm s;
  EXPECT_EQ(Form1->Name(), "Form1");
  EXPECT_EQ(Form1->Caption(), "Form1");
  EXPECT_EQ(Form1->Color(), clBtnFace);
  EXPECT_EQ(Form1->Font().Name, "MS Sans Serif");
  EXPECT_EQ(Form1->Font().Height, -11);
  EXPECT_EQ(Form1->BorderStyle(), TFormBorderStyle::bsNone);
  ASSERT_NE(Form1->Image1, nullptr);
  EXPECT_EQ(Form1->Image1->Name(), "Image1");
  EXPECT_FALSE(Form1->Image1->Visible());
  EXPECT_EQ(Form1->Image1->Width(), 273) << "the stored size of the image affects nothing";
  EXPECT_EQ(Form1->Image1->Picture().Bitmap().Width(), 280);
  EXPECT_EQ(s.t.App.MainForm(), Form1);

  EXPECT_EQ(Form1->Left(), 247);
  EXPECT_EQ(Form1->Top(), 107);
  EXPECT_EQ(Form1->ClientWidth(), 280);
  EXPECT_EQ(Form1->ClientHeight(), 280);
  // The first NewCalls hands back all that was recorded while the form was built. The starting
  // position travels in the create call, so a stray Move would make the list longer than two and
  // stop the test before it is indexed.
  const std::vector<std::string> calls = s.NewCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], "CreateFormWindow 247 107 280 280 borderless")
      << "one window, made with its frame off and at the picture's size";
  // Searching backwards from position 0 can match only at the start of the string, so this is a
  // prefix test. The number of rectangles in the shape is left open.
  EXPECT_EQ(calls[1].rfind("SetShape ", 0), 0u);
  EXPECT_TRUE(s.t.Windows->Only().Shaped);
  EXPECT_FALSE(s.t.Windows->Only().Shown);
  EXPECT_EQ(s.t.Windows->Only().Params.Caption, "Form1");
  EXPECT_EQ(s.t.Windows->Only().Params.Icon->Width, 32);
}

// Two exposed rectangles must give one draw of the whole bitmap with both as its clip, not one
// draw for each.
TEST(Form, PaintCopiesThePictureClippedToTheExposedArea) {
  ProgramForm s;
  s.NewCalls();
  TWindowEvent paint;
  paint.Kind = TWindowEventKind::Paint;
  paint.Rects = {{0, 0, 10, 10}, {100, 100, 180, 120}};
  s.t.Deliver(paint);
  EXPECT_EQ(s.NewCalls(), std::vector<std::string>{"DrawBitmap 280x280 at 0 0 clip 2"});
}

TEST(Form, TheWindowOwnsItsRegionAndFreesItWithItself) {
  // Counting from a baseline keeps the test independent of regions that live elsewhere. Inside the
  // block just one more may be alive, so the regions used to put the shape together must be gone
  // by then. The end of the block destroys the form and its window.
  const std::size_t before = LiveRegionCount();
  {
    ProgramForm s;
    EXPECT_EQ(LiveRegionCount(), before + 1) << "only the window's region is alive";
  }
  EXPECT_EQ(LiveRegionCount(), before);
}

TEST(Form, SetWindowRgnRedrawsOnlyAShownWindowAndANullRegionUnshapes) {
  ProgramForm s;
  s.NewCalls();
  // The window has not been shown yet, so even with the redraw argument true only the shape
  // changes and no Invalidate follows.
  EXPECT_EQ(SetWindowRgn(Form1->Handle(), nullptr, true), 1);
  EXPECT_EQ(s.NewCalls(), std::vector<std::string>{"SetShape none"});
  Form1->Show();
  s.NewCalls();
  // The new region is not deleted here, since a successful SetWindowRgn hands it to the window.
  // Deleting it as well would free it twice.
  SetWindowRgn(Form1->Handle(), CreateRectRgn(0, 0, 5, 5), true);
  EXPECT_EQ(s.NewCalls(), (std::vector<std::string>{"SetShape 1", "Invalidate"}));
  EXPECT_EQ(SetWindowRgn(Form1->Handle() + 100, nullptr, true), 0) << "no such window";
}

// A form that records what reaches its handlers.
class TRecordingForm : public TForm {
 public:
  using TForm::TForm;
  std::string_view ClassName() const override { return "TRecordingForm"; }
  // Nothing is published, so position, size and handler are set in code by MakeRecordingForm.
  TPublished Published() override { return {}; }
  struct Press {
    TMouseButton Button;
    TShiftState Shift;
    int X, Y;
  };
  // Presses in the order in which they reached the handler. Moves and releases leave no entry.
  std::vector<Press> Presses;
};

// Gives a form without a shape at the place where the program's form starts, so screen point (300,
// 200) is client point (53, 93). Bounds and handler are set before Handle() is called for the
// window. That way the moves a test makes afterwards are the first to be sent, and their serials
// start at 1. Tests use the pointer while `t` lives and never delete it.
TRecordingForm* MakeRecordingForm(TestApplication& t) {
  auto* form = t.App.Create<TRecordingForm>();
  form->SetLeft(247);
  form->SetTop(107);
  form->SetWidth(280);
  form->SetHeight(280);
  form->OnMouseDown = [form](TObject*, TMouseButton b, TShiftState shift, int x, int y) {
    form->Presses.push_back({b, shift, x, y});
  };
  form->Handle();
  return form;
}

// Only the kind is changed, so the event still names the left button. A form that looked at the
// button alone would take it for a left press and capture the pointer.
TWindowEvent Extra(int x, int y, unsigned long time) {
  TWindowEvent event = MouseDown(TMouseButton::mbLeft, x, y, 0, time);
  event.Kind = TWindowEventKind::ExtraButtonDown;
  return event;
}

// The steps share one form and must run in this order, because the capture taken by the left press
// is what lets the next press through. Screen point (397, 257) is (150, 150) in the window and
// misses the 100 by 100 shape, while (257, 117) is (10, 10) and hits it. The last number in each
// expected call is the time of the event that caused it.
TEST(Form, PointerEventsComeOverTheShapeOrUnderTheCaptureTakenWithThePressTime) {
  enum class Handler { Runs, IsNotCalled };
  using enum Handler;
  TestApplication t;
  TRecordingForm* form = MakeRecordingForm(t);
  SetWindowRgn(form->Handle(), CreateRectRgn(0, 0, 100, 100), false);
  struct Step {
    const char* what;
    TWindowEvent event;  // at client points of the window at (247, 107)
    Handler handler;     // whether OnMouseDown runs (presses only)
    std::vector<std::string> calls;
  };
  using B = TMouseButton;
  // clang-format off
  const Step steps[] = {
      {"a right press off the shape",            MouseDown(B::mbRight, 397, 257, 0, 5),              IsNotCalled, {"ReleaseCapture 5"}},
      {"a left press on it",                     MouseDown(B::mbLeft, 257, 117, 0, 10),              Runs,        {"CapturePointer 1 10"}},
      {"a right press off it under the capture", MouseDown(B::mbRight, 397, 257, ssLeft, 20),        Runs,        {}},
      {"the left release",                       MouseUp(B::mbLeft, 397, 257, ssLeft | ssRight, 30), IsNotCalled, {"ReleaseCapture 30"}},
      {"a wheel press on it",                    Extra(257, 117, 40),                                IsNotCalled, {"ReleaseCapture 40"}},
      {"a middle press on it",                   MouseDown(B::mbMiddle, 257, 117, 0, 50),            Runs,        {"ReleaseCapture 50"}},
  };
  // clang-format on
  t.Windows->Calls.clear();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const std::size_t before = form->Presses.size();
    t.Deliver(step.event);
    // Releases are expected to add nothing, so a step marked IsNotCalled also proves that no
    // release arrives as a press.
    EXPECT_EQ(form->Presses.size(), before + (step.handler == Runs ? 1 : 0));
    EXPECT_EQ(t.Windows->Calls, step.calls);
    t.Windows->Calls.clear();
  }
}

// The cases pin both limits. A gap of 500 ms still pairs and 501 does not; 2 pixels off in x and y
// still pairs and 3 in x does not. The button must be the same, and a finished pair is used up, so
// a third quick press starts afresh.
TEST(Form, TheSecondPressOfADoubleClickCarriesSsDouble) {
  using B = TMouseButton;
  enum class Click { Single, Double };
  using enum Click;
  struct Press {
    B button;
    int x, y;
    unsigned long time;
    Click click;  // what the form is told the press is
  };
  struct Case {
    const char* name;
    std::vector<Press> presses;
  };
  // clang-format off
  const Case cases[] = {
      {"two quick presses",             {{B::mbLeft, 300, 200, 1000, Single}, {B::mbLeft, 302, 198, 1500, Double}}},
      {"a third press is single again", {{B::mbLeft, 300, 200, 1000, Single}, {B::mbLeft, 300, 200, 1100, Double}, {B::mbLeft, 300, 200, 1200, Single}}},
      {"too slow",                      {{B::mbLeft, 300, 200, 1000, Single}, {B::mbLeft, 300, 200, 1501, Single}}},
      {"too far",                       {{B::mbLeft, 300, 200, 1000, Single}, {B::mbLeft, 303, 200, 1100, Single}}},
      {"another button",                {{B::mbLeft, 300, 200, 1000, Single}, {B::mbMiddle, 300, 200, 1100, Single}}},
      {"right double",                  {{B::mbRight, 300, 200, 1000, Single}, {B::mbRight, 300, 200, 1100, Double}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new application for each case keeps the last press of one case from pairing with the first
    // of the next.
    TestApplication t;
    TRecordingForm* form = MakeRecordingForm(t);
    for (const Press& p : c.presses) {
      t.Deliver(MouseDown(p.button, p.x, p.y, 0, p.time));
      t.Deliver(MouseUp(p.button, p.x, p.y, 0, p.time + 10));
    }
    ASSERT_EQ(form->Presses.size(), c.presses.size());
    for (std::size_t i = 0; i < c.presses.size(); ++i) {
      // Presses[i] belongs to c.presses[i] only because the sizes were asserted equal above.
      EXPECT_EQ((form->Presses[i].Shift & ssDouble) != 0, c.presses[i].click == Double) << i;
    }
  }
}

TEST(Form, PressesCarryTheButtonHeldAndModifiers) {
  TestApplication t;
  TRecordingForm* form = MakeRecordingForm(t);
  t.Deliver(MouseDown(TMouseButton::mbMiddle, 300, 200, ssShift | ssCtrl | ssLeft));
  ASSERT_EQ(form->Presses.size(), 1u);
  EXPECT_EQ(form->Presses[0].Button, TMouseButton::mbMiddle);
  // The event lists what was held before the press. The handler gets that and the button now going
  // down, hence the added ssMiddle.
  EXPECT_EQ(form->Presses[0].Shift, ssShift | ssCtrl | ssLeft | ssMiddle);
  EXPECT_EQ(form->Presses[0].X, 300 - 247);
  EXPECT_EQ(form->Presses[0].Y, 200 - 107);
}

// With the position just set, the press at (410, -5) is 410 - 400 = 10 and -5 + 20 = 15. Taken
// from the old place (247, 107), it would come out as (163, -112).
TEST(Form, ClientCoordinatesComeFromThePositionLastSetNotFromTheServer) {
  TestApplication t;
  TRecordingForm* form = MakeRecordingForm(t);
  form->SetLeft(400);  // sent, not yet reported back
  form->SetTop(-20);
  t.Deliver(MouseDown(TMouseButton::mbLeft, 410, -5));
  ASSERT_EQ(form->Presses.size(), 1u);
  EXPECT_EQ(form->Presses[0].X, 10);
  EXPECT_EQ(form->Presses[0].Y, 15);
}

// Two positions are in play. The real one decides whether the press hits the shape, and the
// believed one turns the screen point into client coordinates. In the last case (610, 510) lies at
// (10, 10) of the real window and hits, yet the handler is given 610 - 247 = 363 and 510 - 107 =
// 403.
TEST(Form, APressIsOverTheShapeByThePixelUnderItWhereverTheFormBelievesTheWindowIs) {
  // The window's shape is (0, 0, 100, 100); the form last set it at (247, 107).
  struct Case {
    const char* name;
    TPoint believed;               // where a report (say another client's) has told the form it is
    TPoint stands;                 // where the window really is
    TPoint press;                  // on the screen
    std::optional<TPoint> client;  // the handler's point, if the press reaches it
  };
  // clang-format off
  const Case cases[] = {
      {"told (0, 0), pressed on the shape",  {0, 0},     {247, 107}, {257, 117}, TPoint{257, 117}},
      {"told (0, 0), pressed off the shape", {0, 0},     {247, 107}, {50, 50},   std::nullopt},
      {"moved unseen, pressed where it was", {247, 107}, {600, 500}, {257, 117}, std::nullopt},
      {"moved unseen, pressed where it is",  {247, 107}, {600, 500}, {610, 510}, TPoint{363, 403}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestApplication t;
    TRecordingForm* form = MakeRecordingForm(t);
    SetWindowRgn(form->Handle(), CreateRectRgn(0, 0, 100, 100), false);
    // No move is in flight, so the form accepts the report as its new position.
    if (c.believed != TPoint{247, 107}) t.Deliver(Configure(c.believed, 9));
    ASSERT_EQ((TPoint{form->Left(), form->Top()}), c.believed);
    // Written straight into the recording after any report, so the form hears nothing of it. Done
    // before the report, it would not be certain to last.
    t.Windows->Only().Position = c.stands;
    t.Deliver(MouseDown(TMouseButton::mbLeft, c.press.X, c.press.Y));
    EXPECT_EQ(form->Presses.size(), c.client ? 1u : 0u);
    if (c.client && form->Presses.size() == 1) {
      EXPECT_EQ((TPoint{form->Presses[0].X, form->Presses[0].Y}), *c.client);
    }
  }
}

TEST(Form, APositionWriteMovesTheWindowOnlyWhenItChanges) {
  TestApplication t;
  TRecordingForm* form = MakeRecordingForm(t);
  t.Windows->Calls.clear();
  form->SetLeft(247);
  form->SetTop(107);
  EXPECT_TRUE(t.Windows->Calls.empty());
  form->SetLeft(248);
  // A Move carries both coordinates even when one was written, so the top goes out unchanged.
  EXPECT_EQ(t.Windows->Calls, std::vector<std::string>{"Move 248 107"});
  EXPECT_EQ(form->Left(), 248) << "a write reads back at once";
}

// A report settles the moves with serials below its own. In the last case report 2 settles move 1
// but leaves move 2 in flight, so its (0, 107) is ignored and the form stays at (-50, 90). With
// one move sent, the same report leaves nothing pending, and (0, 107) is taken.
TEST(Form, PositionReportsAreFollowedUnlessTheyEchoAMoveInFlight) {
  struct Report {
    int x, y;
    unsigned long serial;
    TPoint after;  // the form's position once the report is in
  };
  struct Case {
    const char* name;
    std::vector<TPoint> moves;  // sent with serials 1, 2, ...
    std::vector<Report> reports;
  };
  // clang-format off
  const Case cases[] = {
      {"a window manager's move with nothing in flight", {},                       {{30, 40, 9, {30, 40}}}},
      {"echoes of two moves",                            {{250, 107}, {250, 110}}, {{250, 107, 2, {250, 110}}, {250, 110, 3, {250, 110}}}},
      {"a stale report from before the moves",           {{300, 107}},             {{247, 107, 0, {300, 107}}, {300, 107, 2, {300, 107}}}},
      {"a move the window manager changed",              {{-50, 107}},             {{0, 107, 2, {0, 107}}}},
      {"a changed move while a later one is in flight",  {{-50, 107}, {-50, 90}},  {{0, 107, 2, {-50, 90}}, {-50, 90, 3, {-50, 90}}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestApplication t;
    TRecordingForm* form = MakeRecordingForm(t);
    for (const TPoint& p : c.moves) {
      // An unchanged coordinate sends nothing. Each point in the table differs from the one before
      // in one coordinate, so each costs one serial.
      form->SetLeft(p.X);
      form->SetTop(p.Y);
    }
    for (const Report& r : c.reports) {
      t.Deliver(Configure({r.x, r.y}, r.serial));
      EXPECT_EQ((TPoint{form->Left(), form->Top()}), r.after) << r.x << "," << r.y;
    }
  }
}

// Unlike a position report, this event also settles the move that bears its own serial. The writes
// go out as (300, 107), (300, 200), (400, 200) and (400, 300). Serial 4 covers them all and the
// reported place is taken; serial 3 leaves the last one pending, so the form keeps (400, 300).
TEST(Form, AWindowManagerThatLetsGoLosesTheMovesItHeld) {
  struct Case {
    const char* name;
    unsigned long serial;  // of the report; the moves have serials 1 to 4
    TPoint after;
  };
  const Case cases[] = {
      {"all of them", 4, {250, 110}},
      {"all but the last: the form keeps where that one goes", 3, {400, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestApplication t;
    TRecordingForm* form = MakeRecordingForm(t);
    for (const TPoint& p : {TPoint{300, 200}, TPoint{400, 300}}) {
      form->SetLeft(p.X);
      form->SetTop(p.Y);
    }
    TWindowEvent unmanaged = Configure({250, 110}, c.serial);
    unmanaged.Kind = TWindowEventKind::Unmanaged;
    t.Deliver(unmanaged);
    EXPECT_EQ((TPoint{form->Left(), form->Top()}), c.after);
    // Whatever is still in flight is echoed and taken as usual; nothing else holds it up.
    t.Deliver(Configure({form->Left(), form->Top()}, 9));
    // This report is followed only if no move is still counted as in flight, so it shows that the
    // bookkeeping came out empty.
    t.Deliver(Configure({30, 40}, 10));
    EXPECT_EQ((TPoint{form->Left(), form->Top()}), (TPoint{30, 40}));
  }
}

TEST(Form, ACloseRequestEndsTheLoopAfterTheEventInHand) {
  TestApplication t;
  MakeRecordingForm(t);
  TWindowEvent close;
  close.Kind = TWindowEventKind::CloseRequest;
  close.Window = t.Windows->Only().Id;
  // Queued directly so that the close request stands ahead of the press that Deliver brings in.
  t.Windows->Queue.push_back(close);
  t.Deliver(MouseDown(TMouseButton::mbLeft, 300, 200));
  EXPECT_TRUE(t.App.Terminated());
  EXPECT_EQ(t.Windows->Queue.size(), 1u) << "the press after the close request stays queued";
}

TEST(Form, TheMainWindowDestroyedByAnotherProgramEndsTheLoopWithOneLine) {
  ProgramForm s;
  s.NewCalls();
  TWindowEvent destroyed;
  destroyed.Kind = TWindowEventKind::Destroyed;
  testing::internal::CaptureStderr();
  s.Send(destroyed);
  // The whole of stderr is compared, so a second line from a later failing call would show as
  // well.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            std::string(ProgramName()) + ": the main window was destroyed by another program\n");
  EXPECT_TRUE(s.t.App.Terminated());
  EXPECT_FALSE(Form1->HandleAllocated()) << "the window is gone: nothing gives it back";
}

TEST(Form, AnErrorInAHandlerIsReportedOnOneLineAndTheLoopGoesOn) {
  TestApplication t;
  TRecordingForm* form = MakeRecordingForm(t);
  form->OnMouseMove = [](TObject*, TShiftState, int, int) {
    throw std::runtime_error("the handler failed");
  };
  testing::internal::CaptureStderr();
  // The move makes the handler throw. The press after it must still be recorded, and the exact
  // match on stderr shows that it adds no output of its own.
  t.Deliver(MouseMove(300, 200));
  t.Deliver(MouseDown(TMouseButton::mbLeft, 300, 200));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, std::string(ProgramName()) + ": the handler failed\n");
  EXPECT_EQ(form->Presses.size(), 1u);
}

}  // namespace
