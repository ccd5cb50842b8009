// Which presses hold the pointer for a form, and which press completes a double click.
//
// A form captures the pointer from a left press to the left release; right and middle
// presses take no capture. X11 holds the pointer for a window from any press until every
// button is up, so the form hands it back whenever that hold outlives the capture.
#pragma once

#include "Classes.h"
#include "Types.h"

namespace vcl {

class TPointerCapture {
 public:
  // The double-click time and the half-size of the square the second press must fall in.
  static constexpr unsigned long kDoubleClickMs = 500;
  static constexpr int kDoubleClickSlop = 2;

  struct TAction {
    bool DoubleClick = false;     // this press is the second of a double click
    bool ReleasePointer = false;  // the window system's hold must end now
  };

  TAction Press(TMouseButton button, TPoint root, unsigned long time);
  // buttonsHeld: the buttons still down after the release, as ssLeft, ssRight and ssMiddle.
  TAction Release(TMouseButton button, TShiftState buttonsHeld);

 private:
  bool FCaptured = false;
  bool FHavePress = false;
  TMouseButton FLastButton = TMouseButton::mbLeft;
  TPoint FLastRoot;
  unsigned long FLastTime = 0;
};

}  // namespace vcl
