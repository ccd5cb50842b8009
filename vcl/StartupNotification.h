// The freedesktop startup-notification protocol, as far as a launched program speaks it.
//
// A launcher that shows a busy pointer or a spinner for a program it starts passes an ID in
// DESKTOP_STARTUP_ID. The program puts that ID on its window and, once the window is shown,
// sends the "remove" message that ends the launcher's feedback. An ID that carries "_TIME"
// and a number also carries the X server time of the launch, which becomes the window's user
// time so that the window manager can decide whether the new window may take the focus. The
// backend sends the message; the text of it and the time in the ID are worked out here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vcl {

// The message `remove: ID="..."` with its closing NUL, the ID quoted as the protocol asks.
std::string StartupRemoveMessage(std::string_view id);

// The launch's X server time that the ID carries after its last "_TIME", if any.
std::optional<unsigned long> StartupTime(std::string_view id);

}  // namespace vcl
