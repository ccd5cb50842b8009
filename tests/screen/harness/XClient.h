// A test's own connection to the X server: finding the program's window, reading its
// properties, geometry, shape and pixels, and driving the pointer and keyboard through XTest.
// Xlib types stay visible on purpose: the tests speak the protocol's language.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Wait.h"

namespace screen {

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
  friend Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
  friend Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
};

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

std::string ToString(Point p);
std::string ToString(const Rect& r);
// For test frameworks' messages.
inline std::ostream& operator<<(std::ostream& out, Point p) {
  return out << ToString(p);
}
inline std::ostream& operator<<(std::ostream& out, const Rect& r) {
  return out << ToString(r);
}

struct Property {
  Atom type = None;
  int format = 0;
  std::vector<long> items;  // format 32, as Xlib hands them out: one C long each
  std::string bytes;        // format 8
};

// Whether a request of XClient reaches the server before the call returns, or goes with the
// next one that is sent at once.
enum class Flush { kNow, kLater };

class XClient {
 public:
  // Opens `display` (empty: $DISPLAY); throws std::runtime_error if it cannot.
  explicit XClient(const std::string& display = "");
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;
  ~XClient();

  Display* Dpy() const { return dpy_; }
  Window Root() const { return root_; }
  int ScreenWidth() const;
  int ScreenHeight() const;
  Atom AtomOf(const char* name) const;
  void Sync() const;

  // Windows and their properties. Every call tolerates windows that vanish meanwhile.
  std::optional<Property> GetProperty(Window w, const char* name) const;
  std::optional<std::string> GetText(Window w, const char* name) const;
  // The program's top-level client window: _NET_WM_PID equal to `pid` (and WM_NAME `name`, if
  // the process has several windows), else WM_NAME `name`.
  Window FindClient(pid_t pid, const std::string& name) const;
  bool Viewable(Window w) const;
  Point RootPosition(Window w) const;  // of the window's inside, (-1000000, ..) if gone
  Rect Geometry(Window w) const;       // root position and size, border excluded
  int BorderWidth(Window w) const;
  Window FrameOf(Window w) const;  // the ancestor that is a child of the root (maybe w)
  std::vector<XRectangle> ShapeRectangles(Window w, int kind) const;

  // Pixels of the screen as 0xRRGGBB, rows from the top; on a 24-bit TrueColor screen only.
  std::vector<std::uint32_t> Capture(const Rect& r) const;
  // The screen's own pixel values, whatever its depth; outside the screen 0xffffffff.
  std::vector<unsigned long> CapturePixels(const Rect& r) const;

  // A solid override-redirect window that no window manager touches; `rgb` is taken as the
  // pixel value, which it is on a 24-bit TrueColor screen.
  Window CreateSolidWindow(const Rect& r, std::uint32_t rgb, long event_mask = NoEventMask) const;
  // A solid window that a window manager manages as part of the desktop: at the place it asks
  // for, without a frame, below every other window. Returns once it is shown there.
  Window CreateDesktopWindow(const Rect& r, std::uint32_t rgb, long event_mask = NoEventMask) const;
  void Destroy(Window w) const;
  // Destroys a window that a window manager may manage and waits until it has let go of it.
  // Until then the window manager may still act on the window's id, which the server hands out
  // again to the next client that connects.
  void DestroyManaged(Window w) const;
  bool Exists(Window w) const;

  // Input through XTest; each call reaches the server before it returns, unless it is sent
  // with Flush::kLater, to go with the next call that flushes.
  void MovePointer(Point p, Flush flush = Flush::kNow) const;
  void Press(unsigned button, Flush flush = Flush::kNow) const;
  void Release(unsigned button, Flush flush = Flush::kNow) const;
  void PressKey(KeySym key) const;
  void ReleaseKey(KeySym key) const;
  Point PointerPosition() const;
  unsigned PointerButtons() const;  // the button masks of XQueryPointer
  void ReleaseEverything() const;

  // Events for windows of this client.
  std::optional<XButtonEvent> WaitForButtonPress(Window w, Clock::duration timeout) const;
  void DiscardEvents() const;

  // Client messages to the program.
  void SendProtocol(Window w, const char* protocol) const;  // WM_PROTOCOLS, e.g. WM_DELETE_WINDOW
  // Sends _NET_WM_PING and waits for the answer on the root window. Since the program handles
  // its events in order, an answer also means it has dealt with everything sent before.
  bool Ping(Window w, Clock::duration timeout = kPatience) const;

  // Frees another client's GCs among the `count` resources it made just before `w`, by id,
  // which Xlib's XFreeGC cannot name; an id that is no GC costs an ignored error.
  void FreeGCsMadeBefore(Window w, int count) const;

  // Tries to grab the pointer and at once lets it go again; XGrabPointer's status:
  // GrabSuccess if nobody held it, AlreadyGrabbed, or GrabFrozen while a window manager's
  // passive grab holds the pointer until it replays a press.
  int TryGrabPointer() const;

 private:
  Display* dpy_ = nullptr;
  Window root_ = None;
  mutable long ping_serial_ = 0x5eed;
};

}  // namespace screen
