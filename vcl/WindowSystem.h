// The narrow interface between the class library and the window system it runs on.
//
// Everything the forms need from a display goes through WindowSystem: the X11 backend in
// x11/ implements it, and the unit tests use a double that records the calls. Nothing here
// names an Xlib type, so the form logic can be read and tested without a display.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Graphics.h"
#include "Types.h"

namespace vcl {

// A window of the window system; 0 is none.
using HWND = unsigned long;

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
  MouseDown,        // Button, Shift, Root, Time
  MouseUp,          // Button, Shift, Root, Time
  MouseMove,        // Shift, Root, Time; queued motions have been merged into the last one
  ExtraButtonDown,  // a button past the third, the wheel among them: Shift, Root, Time
  ExtraButtonUp,    // its release: Shift, Root, Time
  CaptureLost,      // the window system ended the capture without a release (window hidden)
  Configure,        // Root: the window's position on the screen; Serial
  Unmanaged,        // the window manager let go of the window or died: Root is where the
                    // window stands, and the moves sent before Serial are lost or done
  Destroyed,        // another client destroyed the window; it is gone
  CloseRequest,     // the window manager asks the window to close
  EndSession,       // the user logs off: the session manager ends the program; no Window
};

struct TWindowEvent {
  TWindowEventKind Kind = TWindowEventKind::Paint;
  HWND Window = 0;
  TMouseButton Button = TMouseButton::mbLeft;  // MouseDown, MouseUp
  TShiftState Shift = 0;                       // modifier keys and buttons held before the event
  TPoint Root;               // the pointer on the screen, or the window's position for Configure
  unsigned long Time = 0;    // milliseconds, for telling double clicks
  unsigned long Serial = 0;  // Configure: the last request the server had processed
  std::vector<TRect> Rects;  // Paint
};

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;

  // A hidden top-level window.
  virtual HWND CreateWindow(const TWindowParams& params) = 0;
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
  // Sends the move without waiting; returns the serial number of the request.
  virtual unsigned long Move(HWND window, TPoint topLeft) = 0;
  // The pointer capture: from now on every pointer event comes to this window, wherever the
  // pointer is, until ReleaseCapture. `time` is the press that asks for it.
  virtual void CapturePointer(HWND window, unsigned long time) = 0;
  // Ends the capture, and any hold of the pointer that the window system took for a window at
  // an event up to `time` (a button press takes one); a hold taken later stays.
  virtual void ReleaseCapture(unsigned long time) = 0;

  // Copies a part of the bitmap to the window, limited to the clip rectangles. The first copy
  // of a bitmap's content converts it to the screen's format; the window system keeps that
  // copy until the bitmap's content changes or the window system closes.
  virtual void DrawBitmap(HWND window, const TBitmap& bitmap, TPoint at,
                          std::span<const TRect> clip) = 0;

  // The next event already received, without waiting; false when there is none.
  virtual bool NextEvent(TWindowEvent& event) = 0;
  // Waits until an event may be ready, wakeFd becomes readable or the deadline, if there is
  // one, has passed; sends what is buffered first.
  virtual void WaitForEvents(int wakeFd, std::optional<TTimePoint> deadline) = 0;
  // The time now, for deadlines given to WaitForEvents. A test's double may keep a clock of its
  // own.
  virtual TTimePoint Now() const { return std::chrono::steady_clock::now(); }
};

// Opens the window system that the program runs on; throws Exception with one line naming what
// failed. Defined by the one backend that the program links (see vcl/CMakeLists.txt); the unit
// tests link a recording double instead.
std::unique_ptr<WindowSystem> OpenWindowSystem();

}  // namespace vcl
