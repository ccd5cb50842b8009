// Which pointer events reach a form, when it holds the pointer capture, and which press
// completes a double click.
//
// A form captures the pointer from a left press to the left release. With the capture held,
// every pointer event reaches it; without, only those over the window's shape (the pixel under
// the pointer). Anything else came only through the automatic grab that X starts at any press
// and keeps until every button is up, beyond the capture; so it is dropped and that automatic
// grab handed back at once. Right, middle and further buttons take no capture.
// Losing the capture is no release: the form's handlers hear only what reaches them.
#pragma once

#include "Classes.h"
#include "Types.h"
#include "WindowSystem.h"

namespace vcl {

// Where a pointer event happened, as the form sees its window.
enum class TPointerPlace { OverShape, Elsewhere };
// What the window system must do with the capture, and any automatic grab, after an event.
enum class TCaptureChange { None, Capture, Release };

class TPointerCapture {
 public:
  // The double-click time and the half-size of the square the second press must fall in.
  static constexpr unsigned long kDoubleClickMs = 500;
  static constexpr int kDoubleClickSlop = 2;

  struct TRoute {
    bool ToForm = false;
    TCaptureChange Change = TCaptureChange::None;
  };

  // A press, release or motion (MouseDown, MouseUp, MouseMove, ExtraButtonDown or
  // ExtraButtonUp, with the buttons held before it in Shift).
  TRoute Route(const TWindowEvent& event, TPointerPlace place);
  // The window system ended the capture by itself.
  void Lost() { FCaptured = false; }

  // Called for each press that reaches the form: whether it is the second of a double click.
  bool DoubleClick(TMouseButton button, TPoint onScreen, unsigned long time);

 private:
  bool FCaptured = false;
  bool FHavePress = false;
  TMouseButton FLastButton = TMouseButton::mbLeft;
  TPoint FLastPoint;
  unsigned long FLastTime = 0;
};

}  // namespace vcl
