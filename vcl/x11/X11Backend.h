// The X11 window system's state, shared by the files of the backend: X11Display.cpp (the
// connection, atoms, errors, the visual), X11Window.cpp (windows, hints, shapes, moves),
// X11Events.cpp (the event queue and waiting) and X11Image.cpp (pixmaps and drawing).
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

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

class X11WindowSystem final : public WindowSystem {
 public:
  X11WindowSystem(Display* display, const TAtoms& atoms, const TPixelFormat& format);
  ~X11WindowSystem() override;

  HWND CreateWindow(const TWindowParams& params) override;
  void DestroyWindow(HWND window) override;
  void SetBorderless(HWND window, bool borderless) override;
  void SetClientSize(HWND window, int width, int height, bool fixed) override;
  void SetShape(HWND window, const std::vector<TRect>* rects) override;
  void Show(HWND window) override;
  void Invalidate(HWND window) override;
  unsigned long Move(HWND window, TPoint topLeft) override;
  void ReleasePointer() override;
  void DrawBitmap(HWND window, const TBitmap& bitmap, TPoint at,
                  std::span<const TRect> clip) override;
  bool NextEvent(TWindowEvent& event) override;
  void WaitForEvents(int wakeFd) override;

 private:
  struct TWindow {
    Window Id = 0;
    TRect Bounds;
    bool Fixed = false;
    bool Reparented = false;     // the window manager put it in a frame
    std::vector<TRect> Exposed;  // collected until the last Expose of a series
  };

  TWindow* Find(Window id);
  void SetNormalHints(const TWindow& window);
  void SetIcon(Window id, const TIcon& icon);
  bool Translate(XEvent& xevent, TWindowEvent& event);
  void AnswerPing(XClientMessageEvent message);

  Display* FDisplay;
  TAtoms FAtoms;
  TPixelFormat FFormat;
  Window FRoot;
  GC FGC;
  std::vector<TWindow> FWindows;
};

}  // namespace vcl::x11
