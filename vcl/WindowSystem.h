// The narrow interface between the class library and the window system it runs on.
//
// Everything the forms need from a display goes through WindowSystem: the X11 backend in
// x11/ implements it, and the unit tests use a double that records the calls. Nothing here
// names a type of a window system, so the form logic can be read and tested without a display.
// What the core needs of the operating system besides (the program's name, the error output)
// is in Platform.h.
//
// <windows.h> defines many names as macros (CreateWindow, RGB, FindResource, ...) that would
// rewrite the class library's own names, so no translation unit includes both it and a header of
// the class library. A Win32 backend is split in two: files that include <windows.h> and only a
// plain header of the backend's own (standard types only), and files that include this header and
// call those. Names here avoid the macros all the same, so that a slip fails to compile rather
// than renaming something.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Controls.h"
#include "Graphics.h"
#include "Types.h"

namespace vcl {

// A window of the window system, wide enough for a pointer; 0 is none.
using HWND = std::uintptr_t;

// A moment on the clock that the message loop's deadlines are measured by.
using TTimePoint = std::chrono::steady_clock::time_point;

// Whether the window manager puts a frame with a caption around the window.
enum class TWindowFrame { Framed, Frameless };
// Whether the user may resize the window.
enum class TWindowSizing { Resizable, Fixed };

struct TWindowParams {
  TRect Bounds;  // client area in screen pixels
  TWindowFrame Frame = TWindowFrame::Framed;
  TWindowSizing Sizing = TWindowSizing::Resizable;
  std::string Caption;
  const TIcon* Icon = nullptr;
};

enum class TWindowEventKind {
  Paint,            // Rects: the area to repaint, collected until the window system has no more
  MouseDown,        // Button, Shift, the pointer, Time
  MouseUp,          // Button, Shift, the pointer, Time
  MouseMove,        // Shift, the pointer, Time; queued motions have been merged into the last one
  ExtraButtonDown,  // a button past the third, the wheel among them: Shift, the pointer, Time
  ExtraButtonUp,    // its release: Shift, the pointer, Time
  CaptureLost,      // the window system ended the capture without a release (window hidden)
  Configure,        // WindowPosition; Serial
  Unmanaged,        // the window manager let go of the window or died: WindowPosition is where
                    // it stands, and the moves sent before Serial are lost or done
  Destroyed,        // another client destroyed the window; it is gone
  CloseRequest,     // the window manager asks the window to close
  EndRequest,       // the program is asked from outside to end (log-off, shutdown, a signal, a
                    // console's Ctrl+C): it ends as Terminate ends it; no Window
};

struct TWindowEvent {
  TWindowEventKind Kind = TWindowEventKind::Paint;
  HWND Window = 0;
  TMouseButton Button = TMouseButton::mbLeft;  // MouseDown, MouseUp
  TShiftState Shift = 0;                       // modifier keys and buttons held before the event
  // Pointer events: where the pointer is on the screen, and the same point relative to the
  // window's client area as the window stood when the event happened (the pixel under it).
  TPoint PointerOnScreen;
  TPoint PointerInWindow;
  TPoint WindowPosition;     // Configure, Unmanaged: the client area's top left on the screen
  unsigned long Time = 0;    // milliseconds, for telling double clicks
  unsigned long Serial = 0;  // Configure, Unmanaged: the last request the server had processed
  std::vector<TRect> Rects;  // Paint
};

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;

  // A hidden top-level window.
  virtual HWND CreateFormWindow(const TWindowParams& params) = 0;
  virtual void DestroyWindow(HWND window) = 0;
  virtual void SetFrame(HWND window, TWindowFrame frame) = 0;
  virtual void SetClientSize(HWND window, int width, int height, TWindowSizing sizing) = 0;
  // Limits drawing and input to the rectangles (sorted by top, then left, one band per row
  // of equal tops); null removes the shape. False, with the reason reported, when the window
  // system refuses the shape.
  virtual bool SetShape(HWND window, const std::vector<TRect>* rects) = 0;
  virtual void Show(HWND window) = 0;
  // Asks for the whole window to be painted again.
  virtual void Invalidate(HWND window) = 0;
  // Moves the window. A window system that moves it before this returns gives nothing back and
  // reports no Configure for the move. One that only sends the request gives its serial number,
  // which a later Configure answers; the next pointer motion waits for that (MotionPacer.h).
  virtual std::optional<unsigned long> Move(HWND window, TPoint topLeft) = 0;
  // The pointer capture: from now on every pointer event comes to this window, wherever the
  // pointer is, until ReleaseCapture. `time` is the press that asks for it.
  virtual void CapturePointer(HWND window, unsigned long time) = 0;
  // Ends the capture, and any automatic grab that the window system took for a window at an
  // event up to `time` (a button press starts one); one started later stays.
  virtual void ReleaseCapture(unsigned long time) = 0;

  // Copies a part of the bitmap to the window, limited to the clip rectangles. The first copy
  // of a bitmap's content converts it to the screen's format; the window system keeps that
  // copy until the bitmap's content changes or the window system closes.
  virtual void DrawBitmap(HWND window, const TBitmap& bitmap, TPoint at,
                          std::span<const TRect> clip) = 0;

  // The next event already received, without waiting; false when there is none. An EndRequest
  // comes first, even before a flood of other events.
  virtual bool NextEvent(TWindowEvent& event) = 0;
  // Waits until an event may be ready or the deadline, if there is one, has passed; sends what
  // is buffered first.
  virtual void WaitForEvents(std::optional<TTimePoint> deadline) = 0;
  // The time now, for deadlines given to WaitForEvents. A test's double may keep a clock of its
  // own.
  virtual TTimePoint Now() const { return std::chrono::steady_clock::now(); }
};

// Opens the window system that the program runs on; throws Exception with one line naming what
// failed. Defined by the one backend that the program links (see vcl/CMakeLists.txt); the unit
// tests link a recording double instead.
std::unique_ptr<WindowSystem> OpenWindowSystem();

}  // namespace vcl
