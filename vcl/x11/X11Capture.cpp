// The pointer capture as X's pointer grab, the one place where the backend grabs the pointer.
//
// X grabs the pointer for a window by itself at every button press on it, until all buttons
// are up; the class library wants it held only from a left press to the left release. So the
// capture is an active grab of its own, taken with the press's time, and every release of the
// pointer names the time of the event that asks for it: XUngrabPointer then ends the automatic
// grab of that press, or of any earlier one, but never a grab taken after it. A release with
// CurrentTime would also end the capture that a later press, still in the queue, has taken.
// The server ends an active grab itself when its window becomes unviewable; the form then
// hears that the capture is lost (TranslateUnmap, X11Events.cpp).
#include "X11Backend.h"

namespace vcl::x11 {

void X11WindowSystem::CapturePointer(HWND window, unsigned long time) {
  constexpr unsigned int kPointerEvents = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
  // Taking over the automatic grab of the same press, or one after it; should another client
  // hold the pointer by now, the press is the form's but the rest of the drag is not.
  const int status = XGrabPointer(FDisplay, window, False, kPointerEvents, GrabModeAsync,
                                  GrabModeAsync, None, None, time);
  FCaptureWindow = status == GrabSuccess ? window : 0;
}

void X11WindowSystem::ReleaseCapture(unsigned long time) {
  XUngrabPointer(FDisplay, time);
  FCaptureWindow = 0;
}

}  // namespace vcl::x11
