// Turning the X event queue into the class library's events, and waiting for more.
//
// NextEvent takes X events off the queue and hands each to the translator for its type (the
// table in Translate); events that the class library has no use for are dropped there.
#include <poll.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>

#include "X11Backend.h"

namespace vcl::x11 {

namespace {

// The modifier keys and buttons that an X event's state says were held.
TShiftState ShiftStateOf(unsigned int state) {
  TShiftState shift = 0;
  if (state & ShiftMask) shift |= ssShift;
  if (state & ControlMask) shift |= ssCtrl;
  if (state & Mod1Mask) shift |= ssAlt;
  if (state & Button1Mask) shift |= ssLeft;
  if (state & Button2Mask) shift |= ssMiddle;
  if (state & Button3Mask) shift |= ssRight;
  return shift;
}

}  // namespace

bool X11WindowSystem::NextEvent(TWindowEvent& event) {
  // Checked at every call, not only when the queue is empty: a flood of pointer motions must
  // not hold up the end that a signal or the session manager asks for.
  if (FSignals.Arrived() || FSession.DieArrived()) {
    event = TWindowEvent{};
    event.Kind = TWindowEventKind::EndRequest;
    return true;
  }
  if (NextPending(event)) return true;
  // XPending sends what is buffered (the moves of the last handler) before it reads.
  while (XPending(FDisplay) > 0) {
    XEvent xevent;
    XNextEvent(FDisplay, &xevent);
    if (Translate(xevent, event)) return true;
  }
  return false;
}

void X11WindowSystem::WaitForEvents(std::optional<TTimePoint> deadline) {
  SettleShownWindows();
  XFlush(FDisplay);
  if (XEventsQueued(FDisplay, QueuedAlready) > 0) return;
  // poll passes over a negative descriptor: no session manager.
  pollfd fds[] = {{ConnectionNumber(FDisplay), POLLIN, 0},
                  {FSignals.Descriptor(), POLLIN, 0},
                  {FSession.Descriptor(), POLLIN, 0}};
  const auto sessionDeadline = FSession.Deadline();
  if (sessionDeadline && (!deadline || *sessionDeadline < *deadline)) deadline = sessionDeadline;
  for (;;) {
    int timeout = -1;
    if (deadline) {
      // Rounded up: waking before the deadline would only mean waiting again.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Now()).count();
      timeout = static_cast<int>(std::clamp<decltype(left)>(left, 0, 60'000));
    }
    if (poll(fds, std::size(fds), timeout) >= 0 || errno != EINTR) break;
  }
  if (fds[2].revents != 0 || (sessionDeadline && Now() >= *sessionDeadline)) FSession.Process();
  // Registration ends after the window is shown: its client leader gets the ID now.
  if (FSession.ClientIdArrived()) {
    for (const TWindow& window : FWindows) SetClientLeader(window.Id);
  }
}

bool X11WindowSystem::Translate(XEvent& xevent, TWindowEvent& event) {
  static constexpr auto kTranslators = [] {
    std::array<TTranslator, LASTEvent> table{};
    table[Expose] = &X11WindowSystem::TranslateExpose;
    table[ButtonPress] = &X11WindowSystem::TranslateButton;
    table[ButtonRelease] = &X11WindowSystem::TranslateButton;
    table[MotionNotify] = &X11WindowSystem::TranslateMotion;
    table[ConfigureNotify] = &X11WindowSystem::TranslateConfigure;
    table[VisibilityNotify] = &X11WindowSystem::TranslateVisibility;
    table[ReparentNotify] = &X11WindowSystem::TranslateReparent;
    table[UnmapNotify] = &X11WindowSystem::TranslateUnmap;
    table[DestroyNotify] = &X11WindowSystem::TranslateDestroy;
    table[ClientMessage] = &X11WindowSystem::TranslateClientMessage;
    return table;
  }();
  // Extension events (SHAPE's own) have numbers past the core ones and are not asked for.
  if (xevent.type < 0 || xevent.type >= LASTEvent || !kTranslators[xevent.type]) return false;
  if (WatchWindowManager(xevent)) return NextPending(event);
  TWindow* window = Find(xevent.xany.window);
  if (!window) return false;
  event = TWindowEvent{};
  event.Window = window->Id;
  return (this->*kTranslators[xevent.type])(xevent, *window, event);
}

bool X11WindowSystem::TranslateExpose(XEvent& xevent, TWindow& window, TWindowEvent& event) {
  const XExposeEvent& e = xevent.xexpose;
  window.Shown = true;
  window.Exposed.push_back({e.x, e.y, e.x + e.width, e.y + e.height});
  if (e.count > 0) return false;  // more of the same series follow
  event.Kind = TWindowEventKind::Paint;
  event.Rects.swap(window.Exposed);
  return true;
}

bool X11WindowSystem::TranslateButton(XEvent& xevent, TWindow&, TWindowEvent& event) {
  const XButtonEvent& e = xevent.xbutton;
  const bool press = xevent.type == ButtonPress;
  event.Kind = press ? TWindowEventKind::MouseDown : TWindowEventKind::MouseUp;
  switch (e.button) {
    case Button1:
      event.Button = TMouseButton::mbLeft;
      break;
    case Button2:
      event.Button = TMouseButton::mbMiddle;
      break;
    case Button3:
      event.Button = TMouseButton::mbRight;
      break;
    default:
      // The wheel and further buttons call no handler, but their presses grab the pointer like
      // any other, which the form must hear of to hand the grab back.
      event.Kind = press ? TWindowEventKind::ExtraButtonDown : TWindowEventKind::ExtraButtonUp;
      break;
  }
  event.Shift = ShiftStateOf(e.state);
  event.PointerOnScreen = {e.x_root, e.y_root};
  event.PointerInWindow = {e.x, e.y};
  event.Time = e.time;
  return true;
}

bool X11WindowSystem::TranslateMotion(XEvent& xevent, TWindow&, TWindowEvent& event) {
  // Moving a shaped window costs the server real work, so a fast pointer queues motions
  // faster than the window can follow. Only the newest of a run of motions matters: the
  // window goes where the pointer is now. A motion is never merged across another event.
  XEvent next;
  while (XEventsQueued(FDisplay, QueuedAfterReading) > 0) {
    XPeekEvent(FDisplay, &next);
    if (next.type != MotionNotify || next.xmotion.window != xevent.xmotion.window) break;
    XNextEvent(FDisplay, &xevent);
  }
  const XMotionEvent& e = xevent.xmotion;
  // The pointer is on another screen of the display: its coordinates are not on ours.
  if (!e.same_screen) return false;
  event.Kind = TWindowEventKind::MouseMove;
  event.Shift = ShiftStateOf(e.state);
  event.PointerOnScreen = {e.x_root, e.y_root};
  event.PointerInWindow = {e.x, e.y};
  event.Time = e.time;
  return true;
}

bool X11WindowSystem::TranslateConfigure(XEvent& xevent, TWindow& window, TWindowEvent& event) {
  const XConfigureEvent& e = xevent.xconfigure;
  // Inside a window manager's frame, the server's own reports are relative to the frame;
  // only the window manager's synthetic ones give the position on the screen.
  if (window.Reparented && !e.send_event) return false;
  event.Kind = TWindowEventKind::Configure;
  event.WindowPosition = {e.x, e.y};
  event.Serial = e.serial;
  return true;
}

bool X11WindowSystem::TranslateVisibility(XEvent& xevent, TWindow& window, TWindowEvent&) {
  // The server reports every window that becomes viewable, fully obscured where nothing of it is
  // on the screen. Viewable is shown, for the launcher, even when no Expose comes.
  if (!xevent.xvisibility.send_event) window.Shown = true;
  return false;
}

// Only the server reports these; any client may send a copy with XSendEvent, which tells
// nothing about the window.

bool X11WindowSystem::TranslateReparent(XEvent& xevent, TWindow& window, TWindowEvent& event) {
  const XReparentEvent& e = xevent.xreparent;
  if (e.send_event) return false;
  window.Reparented = e.parent != FRoot;
  if (window.Reparented) return false;
  // Back on the root, the window manager let go or died (the server then takes the window
  // back where it stood on the screen): the moves it held will never be made, and x and y
  // are the window's true position.
  event.Kind = TWindowEventKind::Unmanaged;
  event.WindowPosition = {e.x, e.y};
  event.Serial = e.serial;
  return true;
}

bool X11WindowSystem::TranslateUnmap(XEvent& xevent, TWindow& window, TWindowEvent& event) {
  if (xevent.xunmap.send_event) return false;
  // An unviewable window loses its pointer grab (hidden, iconified, or put in a frame).
  if (FCaptureWindow != window.Id) return false;
  FCaptureWindow = 0;
  event.Kind = TWindowEventKind::CaptureLost;
  return true;
}

bool X11WindowSystem::TranslateDestroy(XEvent& xevent, TWindow& window, TWindowEvent& event) {
  if (xevent.xdestroywindow.send_event) return false;
  // Our own windows are out of the list before they are destroyed, so another client did it.
  // It stays among our own for the error handler: more requests to it may be on their way.
  const Window id = window.Id;
  if (FCaptureWindow == id) FCaptureWindow = 0;
  std::erase_if(FWindows, [id](const TWindow& w) { return w.Id == id; });
  event.Kind = TWindowEventKind::Destroyed;
  return true;
}

bool X11WindowSystem::TranslateClientMessage(XEvent& xevent, TWindow&, TWindowEvent& event) {
  const XClientMessageEvent& e = xevent.xclient;
  if (e.message_type != FAtoms.WM_PROTOCOLS || e.format != 32) return false;
  const auto protocol = static_cast<Atom>(e.data.l[0]);
  if (protocol == FAtoms.NET_WM_PING) {
    AnswerPing(e);
    return false;
  }
  if (protocol != FAtoms.WM_DELETE_WINDOW) return false;
  event.Kind = TWindowEventKind::CloseRequest;
  return true;
}

void X11WindowSystem::AnswerPing(XClientMessageEvent message) {
  // The window manager takes a ping back on the root window as the sign of a live client.
  message.window = FRoot;
  XEvent reply{};
  reply.xclient = message;
  XSendEvent(FDisplay, FRoot, False, SubstructureNotifyMask | SubstructureRedirectMask, &reply);
}

}  // namespace vcl::x11
