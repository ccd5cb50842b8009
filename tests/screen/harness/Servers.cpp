#include "Servers.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "XClient.h"

#ifndef SCREEN_START_WM
#error "SCREEN_START_WM must name start_wm.sh"
#endif

namespace screen {

std::span<const WindowManagerInfo> WindowManagers() {
  using enum Compositing;
  using enum Placement;
  using enum Shadows;
  static constexpr WindowManagerInfo kAll[] = {
      {"none", kOff, kFree, kNone},
      {"openbox", kOff, kFree, kNone},
      // With LimitPosition=0, which start_wm.sh sets.
      {"icewm", kOff, kFree, kNone},
      {"fluxbox", kOff, kFree, kNone},
      // With its compositor off.
      {"xfwm4", kOff, kFree, kNone},
      {"mutter", kOn, kKeepsOnScreen, kDrawn},
      {"kwin", kOn, kKeepsOnScreen, kNone},
      {"i3", kOff, kFree, kNone},
  };
  return kAll;
}

const WindowManagerInfo& WindowManagerNamed(std::string_view name) {
  for (const WindowManagerInfo& wm : WindowManagers())
    if (wm.name == name) return wm;
  throw std::invalid_argument("unknown window manager '" + std::string(name) + "'");
}

XServer::XServer(const std::string& screen, const std::vector<std::string>& extra) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  std::vector<std::string> argv{"Xvfb", "-displayfd", "3",   "-screen",  "0",
                                screen, "-nolisten",  "tcp", "-noreset", "-bs"};
  argv.insert(argv.end(), extra.begin(), extra.end());
  process_ = Process(argv, {}, fds[1]);
  close(fds[1]);
  std::string number;
  const auto deadline = Clock::now() + kPatience;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd p{fds[0], POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char c = 0;
    const ssize_t n = read(fds[0], &c, 1);
    if (n <= 0 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) throw std::runtime_error("Xvfb did not start: " + process_.Stderr());
  display_ = ":" + number;
}

void XServer::Kill() {
  process_.Signal(SIGKILL);
  process_.Wait(30s);
  // A killed server leaves its lock and socket behind.
  const std::string n = display_.substr(1);
  unlink(("/tmp/.X" + n + "-lock").c_str());
  unlink(("/tmp/.X11-unix/X" + n).c_str());
}

bool WaitForWindowManager(const std::string& display, Clock::duration timeout,
                          const std::function<bool()>& gone) {
  XClient x(display);
  const auto deadline = Clock::now() + timeout;
  const auto left = [&] { return std::max(Clock::duration{}, deadline - Clock::now()); };
  if (!WaitUntil(
          [&] {
            XWindowAttributes a{};
            XGetWindowAttributes(x.Dpy(), x.Root(), &a);
            // Selecting substructure redirection on the root is what makes a window manager;
            // not all of them (fluxbox) also take the WM_S0 selection.
            return (a.all_event_masks & SubstructureRedirectMask) != 0 || gone();
          },
          left(), 5ms) ||
      gone())
    return false;
  // Owning the screen is not yet managing it: openbox drops map requests that arrive while it
  // is still starting. A window of our own that gets mapped shows that it has got going; its
  // request is repeated in case the first one was dropped.
  const Window probe = XCreateSimpleWindow(x.Dpy(), x.Root(), 0, 0, 10, 10, 0, 0, 0);
  bool managed = false;
  while (!managed && !gone() && left() > Clock::duration{}) {
    XMapWindow(x.Dpy(), probe);
    x.Sync();
    managed = WaitUntil([&] { return x.Viewable(probe); }, std::min<Clock::duration>(left(), 1s));
  }
  x.DestroyManaged(probe);
  return managed;
}

WindowManager::WindowManager(const std::string& name, const std::string& display) {
  WindowManagerNamed(name);  // throws for a name that start_wm.sh does not know
  std::string dir = (std::filesystem::temp_directory_path() / "screen-wm-XXXXXX").string();
  if (!mkdtemp(dir.data())) throw std::runtime_error("mkdtemp failed");
  home_ = dir;
  process_ = Process({"/bin/sh", SCREEN_START_WM, name},
                     {{"DISPLAY", display},
                      {"HOME", home_.string()},
                      {"XDG_CONFIG_HOME", (home_ / ".config").string()},
                      {"XDG_CACHE_HOME", (home_ / ".cache").string()},
                      {"XDG_DATA_HOME", (home_ / ".local/share").string()},
                      {"SESSION_MANAGER", std::nullopt}},
                     -1, Process::Group::kOwn);
  if (!WaitForWindowManager(display, 2 * kPatience, [&] { return !process_.Running(); }))
    throw std::runtime_error(name + " did not take over the screen: " + process_.Stderr());
}

WindowManager::~WindowManager() {
  process_.Stop(SIGKILL);
  std::error_code ignored;
  std::filesystem::remove_all(home_, ignored);
}

}  // namespace screen
