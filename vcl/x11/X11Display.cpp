// The connection to the X server: opening it, the atoms, the visual, and what happens when
// the server reports an error or goes away.
#include <X11/extensions/shape.h>
#include <unistd.h>

#include <bit>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "X11Backend.h"
#include "X11WindowSystem.h"

namespace vcl::x11 {

namespace {

// Xlib would print several lines and exit(1) when the connection breaks; one line names it,
// and _exit skips destructors that would only talk to the dead connection again.
int OnIOError(Display* display) {
  const std::string line = std::string(program_invocation_short_name) +
                           ": lost the connection to display \"" + DisplayString(display) + "\"\n";
  (void)!write(STDERR_FILENO, line.data(), line.size());
  _exit(1);
}

// A protocol error is a fault in one request; the program can go on, as its users would want,
// so it is reported and otherwise ignored.
int OnError(Display* display, XErrorEvent* error) {
  char text[256];
  XGetErrorText(display, error->error_code, text, sizeof text);
  std::fprintf(stderr, "%s: X error: %s (request %d.%d)\n", program_invocation_short_name, text,
               error->request_code, error->minor_code);
  return 0;
}

}  // namespace

unsigned long TPixelFormat::Pixel(TColor color) const {
  auto channel = [](std::uint8_t value, unsigned long mask) -> unsigned long {
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const unsigned long scaled = bits >= 8 ? static_cast<unsigned long>(value) << (bits - 8)
                                           : static_cast<unsigned long>(value) >> (8 - bits);
    return (scaled << shift) & mask;
  };
  return channel(GetRValue(color), RedMask) | channel(GetGValue(color), GreenMask) |
         channel(GetBValue(color), BlueMask);
}

std::unique_ptr<WindowSystem> OpenWindowSystem() {
  // A write to a connection the server has closed must reach OnIOError, not kill the process.
  std::signal(SIGPIPE, SIG_IGN);
  XSetIOErrorHandler(OnIOError);
  XSetErrorHandler(OnError);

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

  static const char* kNames[] = {"WM_PROTOCOLS",    "WM_DELETE_WINDOW", "_NET_WM_PING",
                                 "_NET_WM_NAME",    "_NET_WM_PID",      "_NET_WM_ICON",
                                 "_MOTIF_WM_HINTS", "UTF8_STRING"};
  Atom atoms[std::size(kNames)];
  XInternAtoms(display, const_cast<char**>(kNames), std::size(kNames), False, atoms);
  const TAtoms named{atoms[0], atoms[1], atoms[2], atoms[3],
                     atoms[4], atoms[5], atoms[6], atoms[7]};
  return std::make_unique<X11WindowSystem>(
      display, named, TPixelFormat{visual->red_mask, visual->green_mask, visual->blue_mask});
}

X11WindowSystem::X11WindowSystem(Display* display, const TAtoms& atoms, const TPixelFormat& format)
    : FDisplay(display), FAtoms(atoms), FFormat(format), FRoot(DefaultRootWindow(display)) {
  XGCValues values{};
  values.graphics_exposures = False;  // copies come from pixmaps, which are never obscured
  FGC = XCreateGC(FDisplay, FRoot, GCGraphicsExposures, &values);
}

X11WindowSystem::~X11WindowSystem() {
  for (const TWindow& window : FWindows) XDestroyWindow(FDisplay, window.Id);
  XFreeGC(FDisplay, FGC);
  XCloseDisplay(FDisplay);
}

}  // namespace vcl::x11
