// Top-level windows: creation with the hints a window manager reads, shapes and moves.
#include <X11/Xatom.h>
#include <X11/extensions/shape.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "X11Backend.h"

namespace vcl::x11 {

namespace {

void SetCardinals(Display* display, Window window, Atom property,
                  const std::vector<unsigned long>& values) {
  // Format 32 data travels as C longs, whatever their size.
  XChangeProperty(display, window, property, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(values.data()),
                  static_cast<int>(values.size()));
}

}  // namespace

X11WindowSystem::TWindow* X11WindowSystem::Find(Window id) {
  const auto it =
      std::find_if(FWindows.begin(), FWindows.end(), [id](const TWindow& w) { return w.Id == id; });
  return it == FWindows.end() ? nullptr : &*it;
}

HWND X11WindowSystem::CreateFormWindow(const TWindowParams& params) {
  XSetWindowAttributes attributes{};
  // No background: the server never clears the window to a colour before a paint, so a
  // repaint cannot flicker.
  attributes.background_pixmap = None;
  attributes.border_pixel = 0;
  attributes.event_mask = ExposureMask | VisibilityChangeMask | StructureNotifyMask |
                          ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
  const TRect& b = params.Bounds;
  const Window id =
      XCreateWindow(FDisplay, FRoot, b.Left, b.Top, std::max(1, b.Width()), std::max(1, b.Height()),
                    0, CopyFromParent, InputOutput, CopyFromParent,
                    CWBackPixmap | CWBorderPixel | CWEventMask, &attributes);
  FWindows.push_back(
      {.Id = id, .Bounds = b, .Sizing = params.Sizing, .Reparented = false, .Exposed = {}});
  AddOwnWindow(id);

  // WM_NAME, WM_CLIENT_MACHINE, WM_CLASS, WM_HINTS and WM_NORMAL_HINTS in one call.
  std::string caption = params.Caption;
  char* captionList[] = {caption.data()};
  XTextProperty name{};
  XStringListToTextProperty(captionList, 1, &name);
  std::string instance = program_invocation_short_name;
  std::string className = instance;
  if (!className.empty()) className[0] = static_cast<char>(std::toupper(className[0]));
  XClassHint classHint{instance.data(), className.data()};
  XWMHints wmHints{};
  wmHints.flags = InputHint | StateHint;
  wmHints.input = True;
  wmHints.initial_state = NormalState;
  XSetWMProperties(FDisplay, id, &name, &name, nullptr, 0, nullptr, &wmHints, &classHint);
  XFree(name.value);
  SetNormalHints(FWindows.back());

  XChangeProperty(FDisplay, id, FAtoms.NET_WM_NAME, FAtoms.UTF8_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(params.Caption.data()),
                  static_cast<int>(params.Caption.size()));
  Atom protocols[] = {FAtoms.WM_DELETE_WINDOW, FAtoms.NET_WM_PING};
  XSetWMProtocols(FDisplay, id, protocols, 2);
  SetCardinals(FDisplay, id, FAtoms.NET_WM_PID, {static_cast<unsigned long>(getpid())});
  if (params.Frame == TWindowFrame::Frameless) SetFrame(id, TWindowFrame::Frameless);
  if (params.Icon && params.Icon->Width > 0) SetIcon(id, *params.Icon);
  SetClientLeader(id);
  SetStartupId(id);
  return id;
}

void X11WindowSystem::DestroyWindow(HWND window) {
  // One that another client destroyed is no longer in the list.
  if (Find(window)) {
    XDestroyWindow(FDisplay, window);
    RemoveOwnWindow(window);
  }
  std::erase_if(FWindows, [window](const TWindow& w) { return w.Id == window; });
}

void X11WindowSystem::SetFrame(HWND window, TWindowFrame frame) {
  if (frame == TWindowFrame::Framed) {
    XDeleteProperty(FDisplay, window, FAtoms.MOTIF_WM_HINTS);
    return;
  }
  // flags, functions, decorations, input mode, status: only the decorations are given.
  constexpr unsigned long kDecorationsValid = 2;
  const std::vector<unsigned long> hints{kDecorationsValid, 0, 0, 0, 0};
  XChangeProperty(FDisplay, window, FAtoms.MOTIF_WM_HINTS, FAtoms.MOTIF_WM_HINTS, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(hints.data()), 5);
}

void X11WindowSystem::SetNormalHints(const TWindow& window) {
  XSizeHints hints{};
  // Position and size are the program's and the user's own, and static gravity makes a
  // window manager place its frame so that the client area lands exactly at that position.
  hints.flags = USPosition | PPosition | USSize | PSize | PWinGravity;
  hints.x = window.Bounds.Left;
  hints.y = window.Bounds.Top;
  hints.width = window.Bounds.Width();
  hints.height = window.Bounds.Height();
  hints.win_gravity = StaticGravity;
  if (window.Sizing == TWindowSizing::Fixed) {
    hints.flags |= PMinSize | PMaxSize;
    hints.min_width = hints.max_width = hints.width;
    hints.min_height = hints.max_height = hints.height;
  }
  XSetWMNormalHints(FDisplay, window.Id, &hints);
}

void X11WindowSystem::SetClientLeader(Window id) {
  // A session manager finds its client's windows through the client leader, which carries
  // the client ID; the first window leads, as every window points to it.
  if (FSession.ClientId().empty()) return;
  char* names[] = {const_cast<char*>("WM_CLIENT_LEADER"), const_cast<char*>("SM_CLIENT_ID")};
  Atom atoms[2];
  XInternAtoms(FDisplay, names, 2, False, atoms);
  if (!FClientLeader) {
    FClientLeader = id;
    const std::string& clientId = FSession.ClientId();
    XChangeProperty(FDisplay, id, atoms[1], XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(clientId.data()),
                    static_cast<int>(clientId.size()));
  }
  const unsigned long leader = FClientLeader;  // format 32 travels as a C long
  XChangeProperty(FDisplay, id, atoms[0], XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&leader), 1);
}

void X11WindowSystem::SetIcon(Window id, const TIcon& icon) {
  std::vector<unsigned long> data;
  data.reserve(2 + icon.Pixels.size());
  data.push_back(static_cast<unsigned long>(icon.Width));
  data.push_back(static_cast<unsigned long>(icon.Height));
  data.insert(data.end(), icon.Pixels.begin(), icon.Pixels.end());
  // A server with a small request limit refuses a large icon; the window does without one.
  TErrorTrap trap(FDisplay);
  SetCardinals(FDisplay, id, FAtoms.NET_WM_ICON, data);
  if (const int error = trap.Check(); error != Success) {
    ReportError("the window goes without its icon: " + ErrorText(FDisplay, error));
  }
}

void X11WindowSystem::SetClientSize(HWND window, int width, int height, TWindowSizing sizing) {
  TWindow* w = Find(window);
  if (!w) return;
  w->Bounds.Right = w->Bounds.Left + width;
  w->Bounds.Bottom = w->Bounds.Top + height;
  w->Sizing = sizing;
  XResizeWindow(FDisplay, window, std::max(1, width), std::max(1, height));
  SetNormalHints(*w);
}

bool X11WindowSystem::SetShape(HWND window, const std::vector<TRect>* rects) {
  // A server short of memory may refuse a shape of many rectangles; the window then stays a
  // rectangle, which the caller learns from the result.
  TErrorTrap trap(FDisplay);
  if (!rects) {
    XShapeCombineMask(FDisplay, window, ShapeBounding, 0, 0, None, ShapeSet);
    XShapeCombineMask(FDisplay, window, ShapeInput, 0, 0, None, ShapeSet);
  } else {
    CombineRectangles(window, *rects);
  }
  if (const int error = trap.Check(); error != Success) {
    ReportError("the window cannot take its outline: " + ErrorText(FDisplay, error));
    return false;
  }
  return true;
}

void X11WindowSystem::CombineRectangles(Window window, const std::vector<TRect>& rects) {
  std::vector<XRectangle> xrects;
  xrects.reserve(rects.size());
  for (const TRect& r : rects) {
    xrects.push_back({static_cast<short>(r.Left), static_cast<short>(r.Top),
                      static_cast<unsigned short>(r.Width()),
                      static_cast<unsigned short>(r.Height())});
  }
  // Regions keep their rectangles in y-x bands, which lets the server skip sorting them.
  // Input gets the same outline explicitly, so that clicks outside it fall through.
  for (const int kind : {ShapeBounding, ShapeInput}) {
    XShapeCombineRectangles(FDisplay, window, kind, 0, 0, xrects.data(),
                            static_cast<int>(xrects.size()), ShapeSet, YXBanded);
  }
}

void X11WindowSystem::Show(HWND window) {
  XMapWindow(FDisplay, window);
}

void X11WindowSystem::SettleShownWindows() {
  // Done when the loop is idle, after the first paint has gone out, so that the round trips of
  // the placement check and of the window manager's watch do not hold up the first pixels.
  for (TWindow& window : FWindows) {
    if (!window.Shown || window.Settled) continue;
    window.Settled = true;
    StartWatchingWindowManager();
    ConfirmPlacement(window);
    SendStartupRemove(window.Id);
  }
}

void X11WindowSystem::ConfirmPlacement(const TWindow& window) {
  // Some window managers place a new window by a policy of their own (i3 puts a floating one
  // a few pixels off), yet honour a request made once it is shown. Asking once more, here and
  // only here, leaves every later choice of the window manager or the user alone.
  int x = 0, y = 0;
  Window child = 0;
  if (!XTranslateCoordinates(FDisplay, window.Id, FRoot, 0, 0, &x, &y, &child)) return;
  if (x == window.Bounds.Left && y == window.Bounds.Top) return;
  XMoveWindow(FDisplay, window.Id, window.Bounds.Left, window.Bounds.Top);
}

void X11WindowSystem::Invalidate(HWND window) {
  XClearArea(FDisplay, window, 0, 0, 0, 0, True);
}

std::optional<unsigned long> X11WindowSystem::Move(HWND window, TPoint topLeft) {
  if (TWindow* w = Find(window)) {
    w->Bounds = {topLeft.X, topLeft.Y, topLeft.X + w->Bounds.Width(),
                 topLeft.Y + w->Bounds.Height()};
  }
  const unsigned long serial = NextRequest(FDisplay);
  XMoveWindow(FDisplay, window, topLeft.X, topLeft.Y);
  return serial;
}

}  // namespace vcl::x11
