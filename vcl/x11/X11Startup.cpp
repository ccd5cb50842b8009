// Startup notification: the launcher's ID on the window before it is mapped, and the "remove"
// message once it is shown, which ends the launcher's busy pointer or spinner.
//
// The message travels to the root window as a series of 20-byte client messages, the first of
// type _NET_STARTUP_INFO_BEGIN and the rest _NET_STARTUP_INFO, whose text ends with a NUL. The
// window field names the sender, so that a listener can tell concurrent messages apart.
#include <X11/Xatom.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "X11Backend.h"
#include "vcl/StartupNotification.h"

namespace vcl::x11 {

std::string ReadAndUnsetStartupId() {
  const char* id = std::getenv("DESKTOP_STARTUP_ID");
  if (!id) return {};
  std::string taken = id;
  unsetenv("DESKTOP_STARTUP_ID");
  return taken;
}

void X11WindowSystem::SetStartupId(Window id) {
  // Only the first window is the one the launcher waits for.
  if (FStartupId.empty() || FStartupWindow) return;
  FStartupWindow = id;
  const Atom startupId = XInternAtom(FDisplay, "_NET_STARTUP_ID", False);
  XChangeProperty(FDisplay, id, startupId, FAtoms.UTF8_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(FStartupId.data()),
                  static_cast<int>(FStartupId.size()));
  if (const auto time = StartupTime(FStartupId)) {
    const Atom userTime = XInternAtom(FDisplay, "_NET_WM_USER_TIME", False);
    const unsigned long value = *time;  // format 32 travels as a C long
    XChangeProperty(FDisplay, id, userTime, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
  }
}

void X11WindowSystem::SendStartupRemove(Window from) {
  if (from != FStartupWindow || FStartupId.empty()) return;
  const std::string message = StartupRemoveMessage(FStartupId);
  FStartupId.clear();
  Atom types[2];
  char* names[] = {const_cast<char*>("_NET_STARTUP_INFO_BEGIN"),
                   const_cast<char*>("_NET_STARTUP_INFO")};
  XInternAtoms(FDisplay, names, 2, False, types);
  XEvent event{};
  XClientMessageEvent& part = event.xclient;
  part.type = ClientMessage;
  part.display = FDisplay;
  part.window = from;
  part.format = 8;
  constexpr std::size_t kPart = sizeof part.data.b;  // 20 bytes
  for (std::size_t at = 0; at < message.size(); at += kPart) {
    part.message_type = types[at == 0 ? 0 : 1];
    std::memset(part.data.b, 0, kPart);
    std::memcpy(part.data.b, message.data() + at, std::min(kPart, message.size() - at));
    XSendEvent(FDisplay, FRoot, False, PropertyChangeMask, &event);
  }
}

}  // namespace vcl::x11
