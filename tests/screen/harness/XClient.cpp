/*
 * Wraps one Xlib connection for the tests: it finds and measures other clients' windows, reads the
 * screen, creates windows of its own and feeds pointer and key input through XTest. Positions are
 * in root coordinates. A window may vanish between two calls, so X errors are swallowed by a
 * handler and the queries report the loss through an empty or sentinel value. Xlib buffers
 * requests, so a method that acts on the server ends in a round trip unless its flush argument
 * puts that off.
 */
#include "XClient.h"

#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>

#include <memory>
#include <stdexcept>

namespace screen {
namespace {

// Windows of other clients come and go while a test looks at them; the errors that this causes
// are expected and harmless, so they are counted instead of ending the test.
int ignored_errors = 0;
// Xlib ignores the return value. With this handler in place, a query on a vanished window returns
// zero, which the methods below test for, instead of ending the process.
int IgnoreError(Display*, XErrorEvent*) {
  ++ignored_errors;
  return 0;
}

// Memory that Xlib allocates has to go back through XFree, not delete.
template <class T>
struct XDeleter {
  void operator()(T* p) const {
    if (p) XFree(p);
  }
};
template <class T>
using XPtr = std::unique_ptr<T, XDeleter<T>>;

}  // namespace

std::string ToString(Point p) {
  return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

// For example "(147, 7) 480x480".
std::string ToString(const Rect& r) {
  return ToString(Point{r.x, r.y}) + " " + std::to_string(r.width) + "x" + std::to_string(r.height);
}

// An empty name means the DISPLAY environment variable. The error handler is process-wide, so it
// serves every connection that the process has open.
XClient::XClient(const std::string& display) {
  dpy_ = XOpenDisplay(display.empty() ? nullptr : display.c_str());
  if (!dpy_) throw std::runtime_error("cannot open display " + display);
  XSetErrorHandler(IgnoreError);
  root_ = DefaultRootWindow(dpy_);
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(dpy_, &event_base, &error_base, &major, &minor))
    throw std::runtime_error("the X server has no XTest");
  // Keeps XTest input working while another client grabs the server.
  XTestGrabControl(dpy_, True);
}

XClient::~XClient() {
  if (dpy_) XCloseDisplay(dpy_);
}

int XClient::ScreenWidth() const {
  return DisplayWidth(dpy_, DefaultScreen(dpy_));
}
int XClient::ScreenHeight() const {
  return DisplayHeight(dpy_, DefaultScreen(dpy_));
}
// False makes the server create a missing atom, so a name that nobody has used yet still gets a
// valid one.
Atom XClient::AtomOf(const char* name) const {
  return XInternAtom(dpy_, name, False);
}
// Returns once the server has handled all requests sent so far; events already queued are kept.
void XClient::Sync() const {
  XSync(dpy_, False);
}

// Reads at most 1 << 20 units of 4 bytes, which is 4 MiB, and cuts off what lies beyond. A
// property of format 16 comes back with its type and format but no data.
std::optional<Property> XClient::GetProperty(Window w, const char* name) const {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(dpy_, w, AtomOf(name), 0, 1 << 20, False, AnyPropertyType, &type, &format,
                         &count, &after, &data) != Success)
    return std::nullopt;
  XPtr<unsigned char> owned(data);
  // A missing property still counts as Success; only the type None gives it away.
  if (type == None) return std::nullopt;
  Property p{type, format, {}, {}};
  if (format == 32) {
    // Xlib delivers format 32 as an array of long, even where a long has 64 bits.
    const long* items = reinterpret_cast<const long*>(data);
    p.items.assign(items, items + count);
  } else if (format == 8) {
    p.bytes.assign(reinterpret_cast<const char*>(data), count);
  }
  return p;
}

std::optional<std::string> XClient::GetText(Window w, const char* name) const {
  auto p = GetProperty(w, name);
  if (!p || p->format != 8) return std::nullopt;
  return p->bytes;
}

// Searches the whole tree, because a reparenting window manager puts clients inside its frames. A
// window with both the process ID and the name wins at once; otherwise the first one with the ID,
// and failing that the first with the name, which serves programs that set no _NET_WM_PID.
Window XClient::FindClient(pid_t pid, const std::string& name) const {
  Window by_pid = None, by_name = None;
  std::vector<Window> todo{root_};
  while (!todo.empty()) {
    const Window w = todo.back();
    todo.pop_back();
    if (w != root_) {
      // A window without WM_NAME gives nullopt, which equals no string, not even an empty one.
      const bool named = GetText(w, "WM_NAME") == name;
      if (auto p = GetProperty(w, "_NET_WM_PID");
          p && p->format == 32 && !p->items.empty() && p->items[0] == pid) {
        // Wine gives each program a hidden "Default IME" window of its own too.
        if (named) return w;
        if (by_pid == None) by_pid = w;
      }
      if (by_name == None && named) by_name = w;
    }
    Window root_return = None, parent = None, *children = nullptr;
    unsigned count = 0;
    // Fails if the window has gone since it was listed; its subtree is then skipped.
    if (XQueryTree(dpy_, w, &root_return, &parent, &children, &count)) {
      XPtr<Window> owned(children);
      todo.insert(todo.end(), children, children + count);
    }
  }
  return by_pid != None ? by_pid : by_name;
}

// IsViewable also requires every ancestor to be mapped, so a mapped client in an unmapped frame
// does not count.
bool XClient::Viewable(Window w) const {
  XWindowAttributes a{};
  return XGetWindowAttributes(dpy_, w, &a) && a.map_state == IsViewable;
}

Point XClient::RootPosition(Window w) const {
  int x = 0, y = 0;
  Window child = None;
  // The sentinel lies far off any screen, so a vanished window cannot pass for one at (0, 0).
  if (!XTranslateCoordinates(dpy_, w, root_, 0, 0, &x, &y, &child)) return {-1000000, -1000000};
  return {x, y};
}

// XGetGeometry gives the position relative to the parent, so it is dropped and RootPosition is
// asked instead: a client at (7, 27) in a borderless frame at (240, 80) yields (247, 107). The
// size excludes the border. A vanished window gives an empty Rect.
Rect XClient::Geometry(Window w) const {
  Window root_return = None;
  int x = 0, y = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  if (!XGetGeometry(dpy_, w, &root_return, &x, &y, &width, &height, &border, &depth)) return {};
  const Point p = RootPosition(w);
  return {p.x, p.y, static_cast<int>(width), static_cast<int>(height)};
}

// -1 sets a vanished window apart from one with no border.
int XClient::BorderWidth(Window w) const {
  XWindowAttributes a{};
  return XGetWindowAttributes(dpy_, w, &a) ? a.border_width : -1;
}

// Climbs to the ancestor directly below the root. That is `w` itself if nothing has reparented it,
// and None if a window vanishes on the way.
Window XClient::FrameOf(Window w) const {
  for (;;) {
    Window root_return = None, parent = None, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy_, w, &root_return, &parent, &children, &count)) return None;
    XPtr<Window> owned(children);
    if (parent == root_ || parent == None) return w;
    w = parent;
  }
}

// An unshaped window yields one rectangle that covers it. An empty result can mean an empty shape
// or a window that is gone.
std::vector<XRectangle> XClient::ShapeRectangles(Window w, int kind) const {
  int count = 0, order = 0;
  XPtr<XRectangle> rects(XShapeGetRectangles(dpy_, w, kind, &count, &order));
  if (!rects) return {};
  return {rects.get(), rects.get() + count};
}

// XGetImage fails if the rectangle leaves the screen, so only the visible part is read and the
// rest keeps the filler 0xffffffff. For a 20x20 `r` at (-10, 5), the screen pixel (0, 5) lands at
// index 10 of the first row.
std::vector<unsigned long> XClient::CapturePixels(const Rect& r) const {
  std::vector<unsigned long> out(static_cast<std::size_t>(r.width) * r.height, 0xffffffffUL);
  const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
  const int x1 = std::min(r.x + r.width, ScreenWidth());
  const int y1 = std::min(r.y + r.height, ScreenHeight());
  if (x1 <= x0 || y1 <= y0) return out;
  XImage* image = XGetImage(dpy_, root_, x0, y0, static_cast<unsigned>(x1 - x0),
                            static_cast<unsigned>(y1 - y0), AllPlanes, ZPixmap);
  if (!image) return out;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      out[(y - r.y) * r.width + (x - r.x)] = XGetPixel(image, x - x0, y - y0);
  XDestroyImage(image);
  return out;
}

// The mask check guarantees that a pixel value reads as 0xRRGGBB. Pixels off the screen become
// 0xff000000, which no real one can equal, as those are cut to 24 bits. The filler is tested
// before that cut, which would turn it into white.
std::vector<std::uint32_t> XClient::Capture(const Rect& r) const {
  const Visual* visual = DefaultVisual(dpy_, DefaultScreen(dpy_));
  if (visual->red_mask != 0xff0000 || visual->green_mask != 0xff00 || visual->blue_mask != 0xff)
    throw std::runtime_error("Capture needs a 24-bit TrueColor screen");
  std::vector<std::uint32_t> out;
  out.reserve(static_cast<std::size_t>(r.width) * r.height);
  for (unsigned long pixel : CapturePixels(r))
    out.push_back(pixel == 0xffffffffUL ? 0xff000000u
                                        : static_cast<std::uint32_t>(pixel & 0xffffff));
  return out;
}

// Override-redirect keeps the window manager from placing or framing the window. StructureNotify
// is selected even if the caller did not ask for it, because the wait for MapNotify needs it; the
// caller's own mask is restored afterwards.
Window XClient::CreateSolidWindow(const Rect& r, std::uint32_t rgb, long event_mask) const {
  XSetWindowAttributes a{};
  a.override_redirect = True;
  a.background_pixel = rgb;  // the screen is 24-bit TrueColor, see Capture
  a.event_mask = event_mask | StructureNotifyMask;
  const Window w =
      XCreateWindow(dpy_, root_, r.x, r.y, static_cast<unsigned>(r.width),
                    static_cast<unsigned>(r.height), 0, CopyFromParent, InputOutput, CopyFromParent,
                    CWOverrideRedirect | CWBackPixel | CWEventMask, &a);
  XMapRaised(dpy_, w);
  XEvent e;
  XWindowEvent(dpy_, w, StructureNotifyMask, &e);
  while (e.type != MapNotify) XWindowEvent(dpy_, w, StructureNotifyMask, &e);
  if (!(event_mask & StructureNotifyMask)) XSelectInput(dpy_, w, event_mask);
  return w;
}

// Unlike CreateSolidWindow, this leaves the window to the window manager, and the desktop type
// asks for a place below normal windows.
Window XClient::CreateDesktopWindow(const Rect& r, std::uint32_t rgb, long event_mask) const {
  XSetWindowAttributes a{};
  a.background_pixel = rgb;
  a.event_mask = event_mask | StructureNotifyMask;
  const Window w = XCreateWindow(dpy_, root_, r.x, r.y, static_cast<unsigned>(r.width),
                                 static_cast<unsigned>(r.height), 0, CopyFromParent, InputOutput,
                                 CopyFromParent, CWBackPixel | CWEventMask, &a);
  XSizeHints place{};
  place.flags = USPosition | PPosition | PWinGravity;
  place.x = r.x;
  place.y = r.y;
  // With static gravity the position is that of the window itself, so adding a frame does not
  // shift it.
  place.win_gravity = StaticGravity;
  XSetWMNormalHints(dpy_, w, &place);
  const Atom desktop = AtomOf("_NET_WM_WINDOW_TYPE_DESKTOP");
  XChangeProperty(dpy_, w, AtomOf("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&desktop), 1);
  XMapWindow(dpy_, w);
  XSync(dpy_, False);
  // The window manager maps and places the window in its own time. The window is returned even if
  // this wait runs out.
  WaitUntil([&] { return Viewable(w) && Geometry(w) == r; });
  if (!(event_mask & StructureNotifyMask)) XSelectInput(dpy_, w, event_mask);
  return w;
}

void XClient::Destroy(Window w) const {
  XDestroyWindow(dpy_, w);
  XSync(dpy_, False);
}

// The frame has to be looked up first, as a destroyed window has no parent to ask for. The window
// manager removes its frame later, so the wait keeps a leftover out of the next step.
void XClient::DestroyManaged(Window w) const {
  const Window frame = FrameOf(w);
  Destroy(w);
  if (frame != w && frame != None) WaitUntil([&] { return !Exists(frame); });
}

bool XClient::Exists(Window w) const {
  XWindowAttributes a{};
  return XGetWindowAttributes(dpy_, w, &a) != 0;
}

// Without kNow the request stays in Xlib's buffer, so a series of inputs can reach the server
// together. Press and Release work alike.
void XClient::MovePointer(Point p, Flush flush) const {
  XTestFakeMotionEvent(dpy_, DefaultScreen(dpy_), p.x, p.y, CurrentTime);
  if (flush == Flush::kNow) XSync(dpy_, False);
}

void XClient::Press(unsigned button, Flush flush) const {
  XTestFakeButtonEvent(dpy_, button, True, CurrentTime);
  if (flush == Flush::kNow) XSync(dpy_, False);
}

void XClient::Release(unsigned button, Flush flush) const {
  XTestFakeButtonEvent(dpy_, button, False, CurrentTime);
  if (flush == Flush::kNow) XSync(dpy_, False);
}

// Presses the key that carries the keysym, without modifiers, so an upper-case letter presses the
// same key as its lower-case one.
void XClient::PressKey(KeySym key) const {
  XTestFakeKeyEvent(dpy_, XKeysymToKeycode(dpy_, key), True, CurrentTime);
  XSync(dpy_, False);
}

void XClient::ReleaseKey(KeySym key) const {
  XTestFakeKeyEvent(dpy_, XKeysymToKeycode(dpy_, key), False, CurrentTime);
  XSync(dpy_, False);
}

Point XClient::PointerPosition() const {
  Window root_return = None, child = None;
  int x = 0, y = 0, wx = 0, wy = 0;
  unsigned mask = 0;
  XQueryPointer(dpy_, root_, &root_return, &child, &x, &y, &wx, &wy, &mask);
  return {x, y};
}

unsigned XClient::PointerButtons() const {
  Window root_return = None, child = None;
  int x = 0, y = 0, wx = 0, wy = 0;
  unsigned mask = 0;
  XQueryPointer(dpy_, root_, &root_return, &child, &x, &y, &wx, &wy, &mask);
  // The mask also holds modifiers such as Shift and Caps Lock, which are dropped.
  return mask & (Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask);
}

// Asks the server what is down rather than tracking it, so input left over from elsewhere is
// released too.
void XClient::ReleaseEverything() const {
  const unsigned buttons = PointerButtons();
  for (unsigned b = 1; b <= 5; ++b)
    if (buttons & (Button1Mask << (b - 1))) Release(b);
  char keys[32] = {};
  XQueryKeymap(dpy_, keys);
  // The keymap has one bit per keycode, and keycodes start at 8: code 38 is bit 6 of byte 4.
  for (int code = 8; code < 256; ++code)
    if (keys[code / 8] & (1 << (code % 8)))
      XTestFakeKeyEvent(dpy_, static_cast<unsigned>(code), False, CurrentTime);
  XSync(dpy_, False);
}

// Sees only presses that this connection has selected on `w`. One already in the queue counts, so
// call DiscardEvents first if only a new press will do.
std::optional<XButtonEvent> XClient::WaitForButtonPress(Window w, Clock::duration timeout) const {
  XEvent e;
  if (WaitUntil([&] { return XCheckTypedWindowEvent(dpy_, w, ButtonPress, &e) == True; }, timeout))
    return e.xbutton;
  return std::nullopt;
}

void XClient::DiscardEvents() const {
  XSync(dpy_, True);
}

// With an empty event mask the server delivers the event to the client that created `w`.
void XClient::SendProtocol(Window w, const char* protocol) const {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = AtomOf("WM_PROTOCOLS");
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(AtomOf(protocol));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(dpy_, w, False, NoEventMask, &e);
  XSync(dpy_, False);
}

// A client answers a ping by sending the same message back to the root window. The serial takes
// the timestamp's place, so a late answer to an earlier ping does not match this one.
bool XClient::Ping(Window w, Clock::duration timeout) const {
  const long serial = ++ping_serial_;
  const Atom protocols = AtomOf("WM_PROTOCOLS"), ping = AtomOf("_NET_WM_PING");
  // Has to precede the ping, or a quick answer could arrive before this connection listens. It
  // replaces whatever this connection had selected on the root.
  XSelectInput(dpy_, root_, SubstructureNotifyMask);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = protocols;
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(ping);
  e.xclient.data.l[1] = serial;
  e.xclient.data.l[2] = static_cast<long>(w);
  XSendEvent(dpy_, w, False, NoEventMask, &e);
  XFlush(dpy_);

  const auto is_answer = [&](const XEvent& r) {
    return r.type == ClientMessage && r.xclient.window == root_ &&
           r.xclient.message_type == protocols && r.xclient.format == 32 &&
           r.xclient.data.l[0] == static_cast<long>(ping) && r.xclient.data.l[1] == serial &&
           r.xclient.data.l[2] == static_cast<long>(w);
  };
  bool answered = WaitUntil(
      [&] {
        XEvent r;
        while (XCheckTypedEvent(dpy_, ClientMessage, &r))
          if (is_answer(r)) return true;
        return false;
      },
      timeout, 1ms);
  // Deselecting and syncing first means that no further root events can arrive while the queue is
  // drained below.
  XSelectInput(dpy_, root_, NoEventMask);
  XSync(dpy_, False);
  // Drop what the root selection brought in, and nothing else.
  XEvent r;
  const auto for_root = [](Display*, XEvent* ev, XPointer arg) -> Bool {
    return ev->xany.window == *reinterpret_cast<Window*>(arg);
  };
  Window root = root_;
  while (XCheckIfEvent(dpy_, &r, for_root, reinterpret_cast<XPointer>(&root))) {
  }
  return answered;
}

// Probes whether another client holds the pointer: AlreadyGrabbed if so. A grab that succeeds is
// given back at once.
int XClient::TryGrabPointer() const {
  const int r = XGrabPointer(dpy_, root_, False, ButtonPressMask, GrabModeAsync, GrabModeAsync,
                             None, None, CurrentTime);
  if (r == GrabSuccess) XUngrabPointer(dpy_, CurrentTime);
  XSync(dpy_, False);
  return r;
}

}  // namespace screen

// Xlib's request macros, for the one request that its API cannot make; last, as the header
// defines min and max.
#include <X11/Xlibint.h>

namespace screen {

// Frees GCs that belong to another client, which XFreeGC cannot do without that client's GC
// structure. It relies on Xlib handing out IDs in rising order, so that what was made shortly
// before `w` lies just below it. IDs that are not GCs only cause errors, which the handler
// swallows.
void XClient::FreeGCsMadeBefore(Window w, int count) const {
  Display* dpy = dpy_;  // the macros' name for it
  // Every client's ids share the server's mask; the bits above it name the client.
  const XID base = w & ~dpy->resource_mask;
  // With a resource mask of 0x1fffff, `w` = 0x400007 has the base 0x400000, and a count of 3 tries
  // 0x400006, 0x400005 and 0x400004. The base bounds the walk, so it cannot reach another client's
  // IDs.
  for (XID id = w - 1; id > base && count > 0; --id, --count) {
    LockDisplay(dpy);
    xResourceReq* request = nullptr;
    GetResReq(FreeGC, id, request);
    UnlockDisplay(dpy);
    SyncHandle();
  }
  XSync(dpy, False);
}

}  // namespace screen
