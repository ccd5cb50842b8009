// The connection to the X server: opening it, the atoms, the visual, and what happens when
// the server reports an error or goes away.
//
// A request that may fail for reasons outside the program (a server out of memory, a shape
// or an icon it refuses) runs inside a TErrorTrap, which turns its error into a result. Any
// other error is a fault in one request; the program goes on, as its users would want, and the
// error is reported in one line, once: a fault that repeats at every repaint (another client
// may free what the program draws with) would otherwise fill the log without end.
#include <X11/extensions/shape.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "X11Backend.h"

namespace vcl::x11 {

namespace {

// The trap in force, if any: the first request it covers and the first error seen since.
struct TTrapState {
  bool Active = false;
  unsigned long FirstSerial = 0;
  int Error = Success;
} gTrap;

// The connection that the window system leaves to the end of the process (~X11WindowSystem).
Display* gLeftOpen = nullptr;

// A handful at most: the program has one window.
std::vector<Window> gOwnWindows;

// Our own windows are valid until we destroy them, so a window error about one means that
// another client has destroyed it.
bool AboutWindowDestroyedElsewhere(const XErrorEvent& error) {
  if (error.error_code != BadWindow && error.error_code != BadDrawable) return false;
  return std::find(gOwnWindows.begin(), gOwnWindows.end(), error.resourceid) != gOwnWindows.end();
}

// Xlib would print several lines and exit(1) when the connection breaks; one line names it,
// and _exit skips destructors that would only talk to the dead connection again. Nothing here
// allocates, as nothing in ReportError does: the heap may be what gave out.
int OnIOError(Display* display) {
  char line[512];
  std::snprintf(line, sizeof line, "lost the connection to display \"%s\"", DisplayString(display));
  ReportError(line);
  _exit(1);
}

int OnError(Display* display, XErrorEvent* error) {
  if (gTrap.Active && error->serial >= gTrap.FirstSerial) {
    if (gTrap.Error == Success) gTrap.Error = error->error_code;
    return 0;
  }
  // Requests that were on their way when the window went: nothing is wrong with them.
  if (AboutWindowDestroyedElsewhere(*error)) return 0;
  static std::set<std::tuple<int, int, int>> reported;
  if (!reported.emplace(error->error_code, error->request_code, error->minor_code).second) return 0;
  char text[256];
  XGetErrorText(display, error->error_code, text, sizeof text);
  ReportError(std::string("X error: ") + text + " (request " + std::to_string(error->request_code) +
              "." + std::to_string(error->minor_code) + ")");
  return 0;
}

// The atoms the backend speaks, each with the field that holds it.
constexpr std::pair<const char*, Atom TAtoms::*> kAtomNames[] = {
    {"WM_PROTOCOLS", &TAtoms::WM_PROTOCOLS},      {"WM_DELETE_WINDOW", &TAtoms::WM_DELETE_WINDOW},
    {"_NET_WM_PING", &TAtoms::NET_WM_PING},       {"_NET_WM_NAME", &TAtoms::NET_WM_NAME},
    {"_NET_WM_PID", &TAtoms::NET_WM_PID},         {"_NET_WM_ICON", &TAtoms::NET_WM_ICON},
    {"_MOTIF_WM_HINTS", &TAtoms::MOTIF_WM_HINTS}, {"UTF8_STRING", &TAtoms::UTF8_STRING},
};

TAtoms InternAtoms(Display* display) {
  const char* names[std::size(kAtomNames)];
  for (std::size_t i = 0; i < std::size(kAtomNames); ++i) names[i] = kAtomNames[i].first;
  Atom atoms[std::size(kAtomNames)];
  // One round trip for all of them.
  XInternAtoms(display, const_cast<char**>(names), std::size(kAtomNames), False, atoms);
  TAtoms named{};
  for (std::size_t i = 0; i < std::size(kAtomNames); ++i) named.*kAtomNames[i].second = atoms[i];
  return named;
}

}  // namespace

TErrorTrap::TErrorTrap(Display* display) : FDisplay(display) {
  gTrap = {.Active = true, .FirstSerial = NextRequest(display), .Error = Success};
}

TErrorTrap::~TErrorTrap() {
  if (gTrap.Active) Check();
}

int TErrorTrap::Check() {
  XSync(FDisplay, False);
  gTrap.Active = false;
  return gTrap.Error;
}

void AddOwnWindow(Window id) {
  gOwnWindows.push_back(id);
}

void RemoveOwnWindow(Window id) {
  std::erase(gOwnWindows, id);
}

std::string ErrorText(Display* display, int error) {
  char text[256];
  XGetErrorText(display, error, text, sizeof text);
  return text;
}

X11WindowSystem::X11WindowSystem(Display* display, const TAtoms& atoms, const TPixelFormat& format)
    : FDisplay(display), FAtoms(atoms), FFormat(format), FRoot(DefaultRootWindow(display)) {
  XGCValues values{};
  values.graphics_exposures = False;  // copies come from pixmaps, which are never obscured
  FGC = XCreateGC(FDisplay, FRoot, GCGraphicsExposures, &values);
}

X11WindowSystem::~X11WindowSystem() {
  // The windows, pixmaps and the GC go with the connection, and the server takes them back when
  // it closes. XCloseDisplay would wait for the server first (an XSync), which another client's
  // grab of the server holds up for as long as it likes; the end of the program must not wait
  // for anybody. The connection closes with the process, and what is still buffered goes
  // unsent: the server would only have destroyed it. Only the GC has memory on this side too;
  // freeing it sends a request without waiting for an answer.
  XFreeGC(FDisplay, FGC);
  gLeftOpen = FDisplay;
}

}  // namespace vcl::x11

namespace vcl {

// The one place where the class library's backend is chosen: the program links this one.
std::unique_ptr<WindowSystem> OpenWindowSystem() {
  // A write to a connection the server has closed must reach OnIOError, not kill the process.
  std::signal(SIGPIPE, SIG_IGN);
  XSetIOErrorHandler(x11::OnIOError);
  XSetErrorHandler(x11::OnError);

  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    const char* name = XDisplayName(nullptr);
    if (!name || !*name) throw Exception("cannot open the display: DISPLAY is not set");
    throw Exception(std::string("cannot open display \"") + name + "\"");
  }
  auto fail = [display](const std::string& what) {
    const std::string line = what + " on display \"" + DisplayString(display) + "\"";
    XCloseDisplay(display);
    throw Exception(line);
  };
  int eventBase = 0, errorBase = 0;
  if (!XShapeQueryExtension(display, &eventBase, &errorBase)) {
    fail("the X server has no SHAPE extension");
  }
  const Visual* visual = DefaultVisual(display, DefaultScreen(display));
  if (visual->c_class != TrueColor) fail("the screen's visual is not TrueColor");

  return std::make_unique<x11::X11WindowSystem>(
      display, x11::InternAtoms(display),
      x11::TPixelFormat(visual->red_mask, visual->green_mask, visual->blue_mask));
}

}  // namespace vcl
