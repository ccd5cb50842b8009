// Which pointer events reach a form and what becomes of the window system's automatic grab,
// step by step through presses, releases and motions over the window's shape and elsewhere.
#include <gtest/gtest.h>

#include <vector>

#include "vcl/PointerCapture.h"

using namespace vcl;

namespace {

using K = TWindowEventKind;
using B = TMouseButton;
using P = TPointerPlace;
using C = TCaptureChange;
// Whether the event reaches the form or goes nowhere.
enum class R { ToForm, Dropped };

// One event and the routing expected for it. The columns from kind to place are the input, and
// reaches and change are compared with what Route returns, except in a CaptureLost row, where
// neither is compared.
struct Step {
  K kind;  // CaptureLost: the window system ended the capture by itself
  // For a motion or an extra button this is the filler kAny, which has the same value as the left
  // button, so only kind tells such an event from a left press.
  B button;
  // As the state comes from before the event, a press does not yet show its own button and a
  // release still does: a plain left click reads kNone at the press and ssLeft at the release. A
  // motion with kNone after a left press therefore means that the release was never seen.
  TShiftState held;  // the buttons down before the event, as the X server reports them
  // Handed to Route beside the event, which itself carries no position in this test.
  P place;
  R reaches;
  // Release is expected even where no capture was taken: a right press over the shape goes to the
  // form and still gives back the automatic grab. None leaves things as they are, as for every
  // event that comes under the capture with the left button still down.
  C change;
};

// The steps of a case build on each other, so their order matters: the same motion elsewhere with
// ssLeft reaches the form after a left press over the shape, but is dropped once the capture is
// lost.
struct Case {
  const char* name;
  std::vector<Step> steps;
};

// No button held; the ss flags are joined with |, as in ssLeft | ssMiddle.
constexpr TShiftState kNone = 0;
// An extra button's press with this value must still yield Release and not Capture, which shows
// that the routing goes by kind before button.
constexpr B kAny = B::mbLeft;  // for events that carry no button

// clang-format off
const Case kCases[] = {
    {"a left press captures until the left release, which may be anywhere",
     {{K::MouseDown,       B::mbLeft,   kNone,             P::OverShape, R::ToForm,  C::Capture},
      {K::MouseMove,       kAny,        ssLeft,            P::Elsewhere, R::ToForm,  C::None},
      {K::MouseUp,         B::mbLeft,   ssLeft,            P::Elsewhere, R::ToForm,  C::Release},
      {K::MouseMove,       kAny,        kNone,             P::Elsewhere, R::Dropped, C::Release}}},
    {"right and middle presses take no capture",
     {{K::MouseDown,       B::mbRight,  kNone,             P::OverShape, R::ToForm,  C::Release},
      {K::MouseUp,         B::mbRight,  ssRight,           P::OverShape, R::ToForm,  C::None},
      {K::MouseDown,       B::mbMiddle, kNone,             P::OverShape, R::ToForm,  C::Release},
      {K::MouseMove,       kAny,        ssMiddle,          P::Elsewhere, R::Dropped, C::Release}}},
    {"a button past the third takes no capture",
     {{K::ExtraButtonDown, kAny,        kNone,             P::OverShape, R::ToForm,  C::Release},
      {K::MouseDown,       B::mbLeft,   kNone,             P::Elsewhere, R::Dropped, C::Release},
      {K::MouseDown,       B::mbRight,  kNone,             P::Elsewhere, R::Dropped, C::Release},
      {K::ExtraButtonUp,   kAny,        kNone,             P::Elsewhere, R::Dropped, C::Release}}},
    {"everything comes under the capture, and it keeps it",
     {{K::MouseDown,       B::mbLeft,   kNone,             P::OverShape, R::ToForm,  C::Capture},
      {K::ExtraButtonDown, kAny,        ssLeft,            P::Elsewhere, R::ToForm,  C::None},
      {K::ExtraButtonUp,   kAny,        ssLeft,            P::Elsewhere, R::ToForm,  C::None},
      {K::MouseDown,       B::mbMiddle, ssLeft,            P::Elsewhere, R::ToForm,  C::None},
      {K::MouseUp,         B::mbMiddle, ssLeft | ssMiddle, P::Elsewhere, R::ToForm,  C::None},
      {K::MouseDown,       B::mbRight,  ssLeft,            P::Elsewhere, R::ToForm,  C::None}}},
    {"the capture ends with the left button, whatever else is held",
     {{K::MouseDown,       B::mbLeft,   kNone,             P::OverShape, R::ToForm,  C::Capture},
      {K::MouseDown,       B::mbMiddle, ssLeft,            P::OverShape, R::ToForm,  C::None},
      {K::MouseUp,         B::mbLeft,   ssLeft | ssMiddle, P::OverShape, R::ToForm,  C::Release},
      {K::MouseMove,       kAny,        ssMiddle,          P::Elsewhere, R::Dropped, C::Release},
      {K::MouseUp,         B::mbMiddle, ssMiddle,          P::Elsewhere, R::Dropped, C::Release}}},
    {"a left press under another button captures",
     {{K::MouseDown,       B::mbMiddle, kNone,             P::OverShape, R::ToForm,  C::Release},
      {K::MouseDown,       B::mbLeft,   ssMiddle,          P::OverShape, R::ToForm,  C::Capture},
      {K::MouseUp,         B::mbLeft,   ssLeft | ssMiddle, P::Elsewhere, R::ToForm,  C::Release}}},
    {"a left press elsewhere that came behind a middle press's automatic grab",
     {{K::MouseDown,       B::mbMiddle, kNone,             P::OverShape, R::ToForm,  C::Release},
      {K::MouseDown,       B::mbLeft,   ssMiddle,          P::Elsewhere, R::Dropped, C::Release},
      {K::MouseUp,         B::mbLeft,   ssLeft | ssMiddle, P::Elsewhere, R::Dropped, C::Release},
      {K::MouseMove,       kAny,        kNone,             P::OverShape, R::ToForm,  C::None}}},
    {"without the capture, only what is over the shape",
     {{K::MouseMove,       kAny,        kNone,             P::OverShape, R::ToForm,  C::None},
      {K::MouseMove,       kAny,        kNone,             P::Elsewhere, R::Dropped, C::Release},
      {K::MouseUp,         B::mbLeft,   ssLeft,            P::OverShape, R::ToForm,  C::Release},
      {K::MouseUp,         B::mbLeft,   ssLeft,            P::Elsewhere, R::Dropped, C::Release}}},
    // The report may be false (another client can send an UnmapNotify): the release hands the
    // automatic grab back all the same.
    {"a lost capture is no release, but brings nothing from elsewhere",
     {{K::MouseDown,       B::mbLeft,   kNone,             P::OverShape, R::ToForm,  C::Capture},
      {K::CaptureLost,     kAny,        ssLeft,            P::Elsewhere, R::Dropped, C::None},
      {K::MouseMove,       kAny,        ssLeft,            P::Elsewhere, R::Dropped, C::Release},
      {K::MouseMove,       kAny,        ssLeft,            P::OverShape, R::ToForm,  C::None},
      {K::MouseDown,       B::mbMiddle, ssLeft,            P::OverShape, R::ToForm,  C::Release},
      {K::MouseUp,         B::mbLeft,   ssLeft | ssMiddle, P::OverShape, R::ToForm,  C::Release}}},
    {"a left release that went elsewhere ends the capture at the next event",
     {{K::MouseDown,       B::mbLeft,   kNone,             P::OverShape, R::ToForm,  C::Capture},
      {K::MouseMove,       kAny,        kNone,             P::Elsewhere, R::Dropped, C::Release},
      {K::MouseDown,       B::mbRight,  kNone,             P::Elsewhere, R::Dropped, C::Release}}},
    {"a second left press takes the capture again",
     {{K::MouseDown,       B::mbLeft,   kNone,             P::OverShape, R::ToForm,  C::Capture},
      {K::MouseDown,       B::mbLeft,   kNone,             P::OverShape, R::ToForm,  C::Capture},
      {K::MouseUp,         B::mbLeft,   ssLeft,            P::Elsewhere, R::ToForm,  C::Release}}},
};
// clang-format on

TEST(PointerCapture, RoutesEachEventAndHandsBackEveryHoldButTheCapture) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new tracker for each case, since some cases end with the capture still held, such as the
    // one whose last step is a right press under it.
    TPointerCapture capture;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      // A loss is told through Lost() and is not routed, so the row's remaining columns are not
      // checked. Its effect shows in the steps after it: the next motion elsewhere is dropped
      // although the left button is still reported as held.
      if (s.kind == K::CaptureLost) {
        capture.Lost();
        continue;
      }
      TWindowEvent event;
      event.Kind = s.kind;
      event.Button = s.button;
      event.Shift = s.held;
      // Route both answers and moves the tracker on to its next state, so it is called exactly
      // once a step and the result is kept for both checks.
      const TPointerCapture::TRoute route = capture.Route(event, s.place);
      // The checks do not stop the case, so one wrong step can make later ones fail too; the
      // lowest step number, counted from 0, is the one to look at first.
      EXPECT_EQ(route.ToForm, s.reaches == R::ToForm) << "step " << i;
      EXPECT_EQ(route.Change, s.change) << "step " << i;
    }
  }
}

}  // namespace
