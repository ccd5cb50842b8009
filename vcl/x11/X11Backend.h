// The X11 backend of the class library: Xlib for windows and events, SHAPE for outlines.
//
// What it implements: top-level windows managed by the window manager (no decorations through
// _MOTIF_WM_HINTS, fixed size and static gravity through WM_NORMAL_HINTS, WM_DELETE_WINDOW and
// _NET_WM_PING), bounding and input shapes, painting from a server-side pixmap made once per
// bitmap content for a TrueColor visual, pointer events with queued motions merged, and
// positions reported by the server or the window manager, one more request for the form's
// position where a window manager placed a new window elsewhere, the pointer capture as an
// active pointer grab, windows destroyed by other clients, the window manager's end, session
// management (XSMP), startup notification, and the signals that ask the program to end
// (posix/), which like log-off come as an EndRequest. Only the server's own reports of a
// window's structure count: copies that other clients send are dropped. What it does not:
// other visuals, keyboard input, several screens, selections or drag and drop.
//
// The state is shared by the files of the backend: X11Display.cpp (the connection, atoms,
// errors, the visual), X11Window.cpp (windows, hints, shapes, moves), X11Events.cpp (the event
// queue and waiting), X11Capture.cpp (the pointer grab), X11WindowManager.cpp (the window
// manager's end), X11Image.cpp (pixmaps and drawing), X11Session.cpp (the session manager's
// client) and X11Startup.cpp (the launcher's startup notification); X11PixelFormat.h turns
// colours into the visual's pixels without any Xlib call.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "X11PixelFormat.h"
#include "X11Session.h"
#include "vcl/WindowSystem.h"
#include "vcl/posix/TerminationSignals.h"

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

// The windows that the backend made and has not destroyed itself. Another client may destroy
// one at any time: the requests already on their way to it then fail, and their errors (read
// before the DestroyNotify that follows them is handled) are expected and not reported.
void AddOwnWindow(Window id);
void RemoveOwnWindow(Window id);

// How ConvertImage fills an image: rows written straight into the buffer where the layout is
// a common one, or every pixel through XPutPixel, the way that works for any layout.
enum class TConversion { Fastest, PixelByPixel };

// Converts the pixels (the image's width by its height, top row first) into a new buffer for
// `image`, which points at it when this returns; the caller keeps it while the image is used.
std::unique_ptr<char[]> ConvertImage(const TPixelFormat& format, std::span<const TColor> pixels,
                                     XImage& image, TConversion conversion = TConversion::Fastest);

// The server's name for an error code, e.g. "BadAlloc (insufficient resources for operation)".
std::string ErrorText(Display* display, int error);

// DESKTOP_STARTUP_ID, removed from the environment so that no program started later takes it
// for its own; empty without one.
std::string ReadAndUnsetStartupId();

class X11WindowSystem final : public WindowSystem {
 public:
  X11WindowSystem(Display* display, const TAtoms& atoms, const TPixelFormat& format);
  ~X11WindowSystem() override;

  HWND CreateFormWindow(const TWindowParams& params) override;
  void DestroyWindow(HWND window) override;
  void SetFrame(HWND window, TWindowFrame frame) override;
  void SetClientSize(HWND window, int width, int height, TWindowSizing sizing) override;
  bool SetShape(HWND window, const std::vector<TRect>* rects) override;
  void Show(HWND window) override;
  void Invalidate(HWND window) override;
  std::optional<unsigned long> Move(HWND window, TPoint topLeft) override;
  void CapturePointer(HWND window, unsigned long time) override;
  void ReleaseCapture(unsigned long time) override;
  void DrawBitmap(HWND window, const TBitmap& bitmap, TPoint at,
                  std::span<const TRect> clip) override;
  bool NextEvent(TWindowEvent& event) override;
  void WaitForEvents(std::optional<TTimePoint> deadline) override;

 private:
  struct TWindow {
    Window Id = 0;
    TRect Bounds;
    TWindowSizing Sizing = TWindowSizing::Resizable;
    bool Reparented = false;     // the window manager put it in a frame
    bool Shown = false;          // it has been viewable
    bool Settled = false;        // what follows the first showing has been done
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
  bool TranslateVisibility(XEvent& xevent, TWindow& window, TWindowEvent& event);
  bool TranslateReparent(XEvent& xevent, TWindow& window, TWindowEvent& event);
  bool TranslateUnmap(XEvent& xevent, TWindow& window, TWindowEvent& event);
  bool TranslateDestroy(XEvent& xevent, TWindow& window, TWindowEvent& event);
  bool TranslateClientMessage(XEvent& xevent, TWindow& window, TWindowEvent& event);
  void AnswerPing(XClientMessageEvent message);

  // The window manager's end (X11WindowManager.cpp). WatchWindowManager is true when the event
  // told of it, with an Unmanaged event for each window in FPending. The watch starts with the
  // first window settled, so that its round trips do not hold up the first pixels.
  void StartWatchingWindowManager();
  void WatchManagerWindow(Window id);
  bool WatchWindowManager(const XEvent& xevent);
  // Takes the oldest event of FPending; false when there is none.
  bool NextPending(TWindowEvent& event);

  // What a desktop session expects of a window (X11Startup.cpp, X11Window.cpp): the session
  // manager's client ID, the launcher's startup ID, and the position the form asked for.
  void SetClientLeader(Window id);
  void SetStartupId(Window id);
  // After the first paint of a shown window, once the queue is empty.
  void SettleShownWindows();
  void ConfirmPlacement(const TWindow& window);
  void SendStartupRemove(Window from);

  Display* FDisplay;
  TAtoms FAtoms;
  TPixelFormat FFormat;
  Window FRoot;
  GC FGC;
  std::vector<TWindow> FWindows;
  std::vector<TUploadedBitmap> FUploaded;
  std::vector<TWindowEvent> FPending;  // made by the backend itself, before the queue's
  bool FWatchingManager = false;
  Atom FManagerSelection = None, FManagerMessage = None, FSupportingCheck = None;
  std::vector<Window> FManagerWindows;  // whose destruction is the window manager's end
  Window FCaptureWindow = 0;            // the window that holds the pointer grab, if any
  // Log-off through the session manager and the signals that ask the program to end.
  TSessionClient FSession;
  posix::TTerminationSignals FSignals;
  Window FClientLeader = 0;
  // The launcher's ID, taken out of the environment, until the window that carries it is shown.
  std::string FStartupId = ReadAndUnsetStartupId();
  Window FStartupWindow = 0;
};

}  // namespace vcl::x11
