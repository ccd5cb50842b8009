// The X11 backend of the class library: Xlib for windows and events, SHAPE for outlines.
//
// What it implements: top-level windows managed by the window manager (no decorations through
// _MOTIF_WM_HINTS, fixed size and static gravity through WM_NORMAL_HINTS, WM_DELETE_WINDOW and
// _NET_WM_PING), bounding and input shapes, painting from a server-side pixmap made once per
// bitmap content for a TrueColor visual, pointer events with queued motions merged, and
// positions reported by the server or the window manager. What it does not: other visuals,
// keyboard input, several screens, selections or drag and drop.
//
// The state is shared by the files of the backend: X11Display.cpp (the connection, atoms,
// errors, the visual), X11Window.cpp (windows, hints, shapes, moves), X11Events.cpp (the event
// queue and waiting) and X11Image.cpp (pixmaps and drawing).
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <string>
#include <vector>

#include "vcl/WindowSystem.h"

namespace vcl::x11 {

struct TAtoms {
  Atom WM_PROTOCOLS;
  Atom WM_DELETE_WINDOW;
  Atom NET_WM_PING;
  Atom NET_WM_NAME;
  Atom NET_WM_PID;
  Atom NET_WM_ICON;
  Atom MOTIF_WM_HINTS;
  Atom UTF8_STRING;
};

// How a TColor becomes a pixel value of the visual.
struct TPixelFormat {
  unsigned long RedMask, GreenMask, BlueMask;
  unsigned long Pixel(TColor color) const;
};

// Collects the errors of the requests sent while it is in force instead of reporting them, for
// the few requests that may fail for reasons outside the program. Only one at a time.
class TErrorTrap {
 public:
  explicit TErrorTrap(Display* display);
  ~TErrorTrap();
  TErrorTrap(const TErrorTrap&) = delete;
  TErrorTrap& operator=(const TErrorTrap&) = delete;
  // Waits until the server has handled the requests and ends the trap: the first error's code,
  // or Success.
  int Check();

 private:
  Display* FDisplay;
};

// The server's name for an error code, e.g. "BadAlloc (insufficient resources for operation)".
std::string ErrorText(Display* display, int error);

class X11WindowSystem final : public WindowSystem {
 public:
  X11WindowSystem(Display* display, const TAtoms& atoms, const TPixelFormat& format);
  ~X11WindowSystem() override;

  HWND CreateWindow(const TWindowParams& params) override;
  void DestroyWindow(HWND window) override;
  void SetFrame(HWND window, TWindowFrame frame) override;
  void SetClientSize(HWND window, int width, int height, TWindowSizing sizing) override;
  bool SetShape(HWND window, const std::vector<TRect>* rects) override;
  void Show(HWND window) override;
  void Invalidate(HWND window) override;
  unsigned long Move(HWND window, TPoint topLeft) override;
  void ReleasePointer() override;
  void DrawBitmap(HWND window, const TBitmap& bitmap, TPoint at,
                  std::span<const TRect> clip) override;
  bool NextEvent(TWindowEvent& event) override;
  void WaitForEvents(int wakeFd, std::optional<TTimePoint> deadline) override;

 private:
  struct TWindow {
    Window Id = 0;
    TRect Bounds;
    TWindowSizing Sizing = TWindowSizing::Resizable;
    bool Reparented = false;     // the window manager put it in a frame
    std::vector<TRect> Exposed;  // collected until the last Expose of a series
  };

  // A bitmap's pixels converted to the visual, on the server.
  struct TUploadedBitmap {
    const TBitmap* Bitmap = nullptr;
    std::uint64_t Stamp = 0;  // the content that was uploaded
    Pixmap Copy = 0;
  };

  TWindow* Find(Window id);
  void SetNormalHints(const TWindow& window);
  void SetIcon(Window id, const TIcon& icon);
  void CombineRectangles(Window window, const std::vector<TRect>& rects);
  // The pixmap that holds the bitmap's current content, made now if need be; 0 if the server
  // cannot hold it.
  Pixmap Upload(const TBitmap& bitmap);

  // Translating events: one handler per X event type, each false when the event is not one
  // for the class library.
  using TTranslator = bool (X11WindowSystem::*)(XEvent& xevent, TWindow& window,
                                                TWindowEvent& event);
  bool Translate(XEvent& xevent, TWindowEvent& event);
  bool TranslateExpose(XEvent& xevent, TWindow& window, TWindowEvent& event);
  bool TranslateButton(XEvent& xevent, TWindow& window, TWindowEvent& event);
  bool TranslateMotion(XEvent& xevent, TWindow& window, TWindowEvent& event);
  bool TranslateConfigure(XEvent& xevent, TWindow& window, TWindowEvent& event);
  bool TranslateReparent(XEvent& xevent, TWindow& window, TWindowEvent& event);
  bool TranslateClientMessage(XEvent& xevent, TWindow& window, TWindowEvent& event);
  void AnswerPing(XClientMessageEvent message);

  Display* FDisplay;
  TAtoms FAtoms;
  TPixelFormat FFormat;
  Window FRoot;
  GC FGC;
  std::vector<TWindow> FWindows;
  std::vector<TUploadedBitmap> FUploaded;
};

}  // namespace vcl::x11
