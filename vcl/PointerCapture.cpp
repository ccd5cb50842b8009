#include "PointerCapture.h"

#include <cstdlib>

namespace vcl {

TPointerCapture::TRoute TPointerCapture::Route(const TWindowEvent& event, TPointerPlace place) {
  using K = TWindowEventKind;
  const bool press = event.Kind == K::MouseDown || event.Kind == K::ExtraButtonDown;
  const bool left = (event.Kind == K::MouseDown || event.Kind == K::MouseUp) &&
                    event.Button == TMouseButton::mbLeft;
  // The capture lasts only while the left button is down. Once it has been lost, the left
  // release may have gone elsewhere; the next event without the button held shows it.
  if (!left && !(event.Shift & ssLeft)) FCaptured = false;

  TRoute route;
  route.ToForm = FCaptured || place == TPointerPlace::OverShape;
  if (route.ToForm && left && press) {
    FCaptured = true;
    route.Change = TCaptureChange::Capture;
  } else if (left && !press) {
    // A left release hands back every hold, the capture's too, even one that the window
    // system was said to have ended: a false report must not leave the pointer held.
    FCaptured = false;
    route.Change = TCaptureChange::Release;
  } else if (!route.ToForm || (press && !FCaptured)) {
    // Dropped, or a press that started an automatic grab although only a left press captures
    // the pointer: the automatic grab goes back at once.
    route.Change = TCaptureChange::Release;
  }
  return route;
}

bool TPointerCapture::DoubleClick(TMouseButton button, TPoint onScreen, unsigned long time) {
  const bool second = FHavePress && button == FLastButton && time - FLastTime <= kDoubleClickMs &&
                      std::abs(onScreen.X - FLastPoint.X) <= kDoubleClickSlop &&
                      std::abs(onScreen.Y - FLastPoint.Y) <= kDoubleClickSlop;
  // The second press of a double click starts no third: the next press is a single one again.
  FHavePress = !second;
  FLastButton = button;
  FLastPoint = onScreen;
  FLastTime = time;
  return second;
}

}  // namespace vcl
