#include "PointerCapture.h"

#include <cstdlib>

namespace vcl {

TPointerCapture::TAction TPointerCapture::Press(TMouseButton button, TPoint root,
                                                unsigned long time) {
  TAction action;
  action.DoubleClick = FHavePress && button == FLastButton && time - FLastTime <= kDoubleClickMs &&
                       std::abs(root.X - FLastRoot.X) <= kDoubleClickSlop &&
                       std::abs(root.Y - FLastRoot.Y) <= kDoubleClickSlop;
  // The second press of a double click starts no third: the next press is a single one again.
  FHavePress = !action.DoubleClick;
  FLastButton = button;
  FLastRoot = root;
  FLastTime = time;

  if (button == TMouseButton::mbLeft) {
    FCaptured = true;
  } else if (!FCaptured) {
    // The press made X hold the pointer for us, but only a left press captures it.
    action.ReleasePointer = true;
  }
  return action;
}

TPointerCapture::TAction TPointerCapture::Release(TMouseButton button, TShiftState buttonsHeld) {
  TAction action;
  if (button == TMouseButton::mbLeft) FCaptured = false;
  // X keeps holding the pointer until every button is up; the capture ends with the left one.
  action.ReleasePointer = !FCaptured && (buttonsHeld & (ssLeft | ssRight | ssMiddle)) != 0;
  return action;
}

}  // namespace vcl
