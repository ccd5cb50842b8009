// silent_wm: a window manager that puts every window into a frame and moves the frame wherever
// the window asks, but never tells the window where it went: none of the synthetic
// ConfigureNotify events that ICCCM 4.1.5 asks for. screen_bench --wm silent runs the program
// under it, to show what a window manager that answers no move costs.
//
//   DISPLAY=:N silent_wm
#include <X11/Xlib.h>

#include <cstdio>
#include <map>

namespace {

// A fixed-size frame of the window's own size at the window's place, with the window inside.
void Manage(Display* dpy, Window root, Window client, std::map<Window, Window>& frames) {
  XWindowAttributes a{};
  if (!XGetWindowAttributes(dpy, client, &a)) return;
  const Window frame = XCreateSimpleWindow(dpy, root, a.x, a.y, static_cast<unsigned>(a.width),
                                           static_cast<unsigned>(a.height), 0, 0, 0);
  XSelectInput(dpy, frame, SubstructureRedirectMask | SubstructureNotifyMask);
  XAddToSaveSet(dpy, client);
  XReparentWindow(dpy, client, frame, 0, 0);
  XMapWindow(dpy, client);
  XMapWindow(dpy, frame);
  frames[client] = frame;
}

void Configure(Display* dpy, const XConfigureRequestEvent& e,
               const std::map<Window, Window>& frames) {
  const auto framed = frames.find(e.window);
  if (framed == frames.end()) {
    XWindowChanges c{e.x, e.y, e.width, e.height, e.border_width, e.above, e.detail};
    XConfigureWindow(dpy, e.window, static_cast<unsigned>(e.value_mask), &c);
    return;
  }
  const Window frame = framed->second;
  if (e.value_mask & (CWX | CWY)) {
    XWindowAttributes a{};
    XGetWindowAttributes(dpy, frame, &a);
    XMoveWindow(dpy, frame, (e.value_mask & CWX) ? e.x : a.x, (e.value_mask & CWY) ? e.y : a.y);
  }
  if (e.value_mask & (CWWidth | CWHeight)) {
    XWindowAttributes a{};
    XGetWindowAttributes(dpy, e.window, &a);
    const auto w = static_cast<unsigned>((e.value_mask & CWWidth) ? e.width : a.width);
    const auto h = static_cast<unsigned>((e.value_mask & CWHeight) ? e.height : a.height);
    XResizeWindow(dpy, e.window, w, h);
    XResizeWindow(dpy, frame, w, h);
  }
}

}  // namespace

int main() {
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "silent_wm: cannot open the display\n");
    return 1;
  }
  const Window root = DefaultRootWindow(dpy);
  XSelectInput(dpy, root, SubstructureRedirectMask | SubstructureNotifyMask);
  const Window owner = XCreateSimpleWindow(dpy, root, -10, -10, 1, 1, 0, 0, 0);
  XSetSelectionOwner(dpy, XInternAtom(dpy, "WM_S0", False), owner, CurrentTime);
  XSync(dpy, False);

  std::map<Window, Window> frames;  // client to frame
  for (;;) {
    XEvent e;
    XNextEvent(dpy, &e);
    switch (e.type) {
      case MapRequest:
        if (frames.count(e.xmaprequest.window))
          XMapWindow(dpy, e.xmaprequest.window);
        else
          Manage(dpy, root, e.xmaprequest.window, frames);
        break;
      case ConfigureRequest:
        Configure(dpy, e.xconfigurerequest, frames);
        break;
      case DestroyNotify:
        if (const auto framed = frames.find(e.xdestroywindow.window); framed != frames.end()) {
          XDestroyWindow(dpy, framed->second);
          frames.erase(framed);
        }
        break;
      default:
        break;
    }
    XFlush(dpy);
  }
}
