// The pointer capture: SetCapture from the left press to its release.
//
// Windows holds the pointer for no window by itself (Wine lives on X's implicit grab while a
// button is down, which ends with the buttons), so a release only ever gives back our own
// capture. Losing it otherwise is WM_CAPTURECHANGED (Win32Messages.cpp).
#include "Win32State.h"

namespace vcl::win32 {

void TDesktop::Capture(TWindowHandle handle) {
  HWND window = reinterpret_cast<HWND>(handle);
  FState->Captured = window;
  SetCapture(window);
}

void TDesktop::Release() {
  if (!FState->Captured) return;
  // Forgotten first: the WM_CAPTURECHANGED that ReleaseCapture sends is our own doing.
  FState->Captured = nullptr;
  ReleaseCapture();
}

}  // namespace vcl::win32
