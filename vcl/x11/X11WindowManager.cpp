// Watching the window manager, to learn of its end when it never put the window in a frame.
//
// A reparenting window manager that dies leaves a ReparentNotify to the root behind, which
// tells the window's true position (TranslateReparent). One that manages the window where it
// stands (mutter with a frameless window) leaves nothing: the moves it held are lost without a
// word, and the form would go on believing in them. So the backend watches the windows that
// stand for the window manager, the owner of the WM_Sn selection and the one that
// _NET_SUPPORTING_WM_CHECK names, and takes their destruction as its end. A window manager
// that starts later announces itself with a MANAGER message on the root window (ICCCM 2.8).
#include <X11/Xatom.h>

#include <algorithm>
#include <string>

#include "X11Backend.h"

namespace vcl::x11 {

void X11WindowSystem::StartWatchingWindowManager() {
  if (FWatchingManager) return;
  FWatchingManager = true;
  const std::string selection = "WM_S" + std::to_string(DefaultScreen(FDisplay));
  char* names[] = {const_cast<char*>(selection.c_str()), const_cast<char*>("MANAGER"),
                   const_cast<char*>("_NET_SUPPORTING_WM_CHECK")};
  Atom atoms[3];
  XInternAtoms(FDisplay, names, 3, False, atoms);
  FManagerSelection = atoms[0];
  FManagerMessage = atoms[1];
  FSupportingCheck = atoms[2];
  // The root's own structure changes rarely; its StructureNotify brings MANAGER messages.
  XSelectInput(FDisplay, FRoot, StructureNotifyMask);
  WatchManagerWindow(XGetSelectionOwner(FDisplay, FManagerSelection));
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(FDisplay, FRoot, FSupportingCheck, 0, 1, False, XA_WINDOW, &type, &format,
                         &count, &after, &data) == Success &&
      data) {
    if (format == 32 && count == 1) WatchManagerWindow(*reinterpret_cast<unsigned long*>(data));
    XFree(data);
  }
}

void X11WindowSystem::WatchManagerWindow(Window id) {
  if (!id || std::count(FManagerWindows.begin(), FManagerWindows.end(), id)) return;
  // It may be gone already, or be a stale id that a property still names.
  TErrorTrap trap(FDisplay);
  XSelectInput(FDisplay, id, StructureNotifyMask);
  if (trap.Check() == Success) FManagerWindows.push_back(id);
}

bool X11WindowSystem::WatchWindowManager(const XEvent& xevent) {
  if (xevent.type == ClientMessage) {
    const XClientMessageEvent& e = xevent.xclient;
    if (e.window == FRoot && e.message_type == FManagerMessage && e.format == 32 &&
        static_cast<Atom>(e.data.l[1]) == FManagerSelection) {
      WatchManagerWindow(static_cast<Window>(e.data.l[2]));
    }
    return false;
  }
  if (xevent.type != DestroyNotify || xevent.xdestroywindow.send_event) return false;
  const Window gone = xevent.xdestroywindow.window;
  if (!std::count(FManagerWindows.begin(), FManagerWindows.end(), gone)) return false;
  FManagerWindows.clear();
  // The window stands where the server last put it; every move sent so far is lost or done.
  for (const TWindow& window : FWindows) {
    TWindowEvent event;
    event.Kind = TWindowEventKind::Unmanaged;
    event.Window = window.Id;
    event.Serial = NextRequest(FDisplay);
    Window child = 0;
    if (!XTranslateCoordinates(FDisplay, window.Id, FRoot, 0, 0, &event.WindowPosition.X,
                               &event.WindowPosition.Y, &child)) {
      continue;
    }
    FPending.push_back(std::move(event));
  }
  // A window manager that replaces this one may own the selection already.
  WatchManagerWindow(XGetSelectionOwner(FDisplay, FManagerSelection));
  return true;
}

bool X11WindowSystem::NextPending(TWindowEvent& event) {
  if (FPending.empty()) return false;
  event = std::move(FPending.front());
  FPending.erase(FPending.begin());
  return true;
}

}  // namespace vcl::x11
