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
  // XPending sends what is buffered (the moves of the last handler) before it reads.
  while (XPending(FDisplay) > 0) {
    XEvent xevent;
    XNextEvent(FDisplay, &xevent);
    if (Translate(xevent, event)) return true;
  }
  return false;
}

void X11WindowSystem::WaitForEvents(int wakeFd, std::optional<TTimePoint> deadline) {
  XFlush(FDisplay);
  if (XEventsQueued(FDisplay, QueuedAlready) > 0) return;
  pollfd fds[] = {{ConnectionNumber(FDisplay), POLLIN, 0}, {wakeFd, POLLIN, 0}};
  for (;;) {
    int timeout = -1;
    if (deadline) {
      // Rounded up: waking before the deadline would only mean waiting again.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Now()).count();
      timeout = static_cast<int>(std::clamp<decltype(left)>(left, 0, 60'000));
    }
    if (poll(fds, wakeFd >= 0 ? 2 : 1, timeout) >= 0 || errno != EINTR) return;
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
    table[ReparentNotify] = &X11WindowSystem::TranslateReparent;
    table[ClientMessage] = &X11WindowSystem::TranslateClientMessage;
    return table;
  }();
  // Extension events (SHAPE's own) have numbers past the core ones and are not asked for.
  if (xevent.type < 0 || xevent.type >= LASTEvent || !kTranslators[xevent.type]) return false;
  TWindow* window = Find(xevent.xany.window);
  if (!window) return false;
  event = TWindowEvent{};
  event.Window = window->Id;
  return (this->*kTranslators[xevent.type])(xevent, *window, event);
}

bool X11WindowSystem::TranslateExpose(XEvent& xevent, TWindow& window, TWindowEvent& event) {
  const XExposeEvent& e = xevent.xexpose;
  window.Exposed.push_back({e.x, e.y, e.x + e.width, e.y + e.height});
  if (e.count > 0) return false;  // more of the same series follow
  event.Kind = TWindowEventKind::Paint;
  event.Rects.swap(window.Exposed);
  return true;
}

bool X11WindowSystem::TranslateButton(XEvent& xevent, TWindow&, TWindowEvent& event) {
  const XButtonEvent& e = xevent.xbutton;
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
      return false;  // the wheel and further buttons call no handler
  }
  event.Kind = xevent.type == ButtonPress ? TWindowEventKind::MouseDown : TWindowEventKind::MouseUp;
  event.Shift = ShiftStateOf(e.state);
  event.Root = {e.x_root, e.y_root};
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
  event.Kind = TWindowEventKind::MouseMove;
  event.Shift = ShiftStateOf(e.state);
  event.Root = {e.x_root, e.y_root};
  event.Time = e.time;
  return true;
}

bool X11WindowSystem::TranslateConfigure(XEvent& xevent, TWindow& window, TWindowEvent& event) {
  const XConfigureEvent& e = xevent.xconfigure;
  // Inside a window manager's frame, the server's own reports are relative to the frame;
  // only the window manager's synthetic ones give the position on the screen.
  if (window.Reparented && !e.send_event) return false;
  event.Kind = TWindowEventKind::Configure;
  event.Root = {e.x, e.y};
  event.Serial = e.serial;
  return true;
}

bool X11WindowSystem::TranslateReparent(XEvent& xevent, TWindow& window, TWindowEvent&) {
  window.Reparented = xevent.xreparent.parent != FRoot;
  return false;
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
