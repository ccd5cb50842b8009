// The X11 backend of the class library: Xlib for windows and events, SHAPE for outlines.
//
// What it implements: top-level windows managed by the window manager (no decorations through
// _MOTIF_WM_HINTS, fixed size and static gravity through WM_NORMAL_HINTS, WM_DELETE_WINDOW and
// _NET_WM_PING), bounding and input shapes, painting from a server-side pixmap made once per
// bitmap for a TrueColor visual, pointer events with queued motions merged, and positions
// reported by the server or the window manager. What it does not: other visuals, keyboard
// input, several screens, selections or drag and drop.
#pragma once

#include <memory>

#include "vcl/WindowSystem.h"

namespace vcl::x11 {

// Opens the display that Xlib's DISPLAY names; throws Exception with one line naming it.
std::unique_ptr<WindowSystem> OpenWindowSystem();

}  // namespace vcl::x11
