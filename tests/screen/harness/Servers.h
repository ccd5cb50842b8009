// X servers and window managers that a test starts for itself. Each Xvfb picks a free display
// number through -displayfd, so any number of tests can run side by side.
#pragma once

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "Process.h"

namespace screen {

class XServer {
 public:
  // Starts Xvfb with a screen of `screen` (WIDTHxHEIGHTxDEPTH) and no backing store, so that
  // every repaint is the client's own, and with `extra` arguments; waits until it accepts
  // connections. Throws std::runtime_error on failure.
  explicit XServer(const std::string& screen = "1280x1024x24",
                   const std::vector<std::string>& extra = {});
  const std::string& Display() const { return display_; }
  Process& Proc() { return process_; }
  // Kills the server at once, as a crash would.
  void Kill();

 private:
  Process process_;
  std::string display_;
};

// Waits until a window manager redirects the root window's substructure and maps windows; true if
// that happened within `timeout`. Gives up early once `gone` is true.
bool WaitForWindowManager(
    const std::string& display, Clock::duration timeout = 2 * kPatience,
    const std::function<bool()>& gone = [] { return false; });

// What a test must allow for in a window manager's own policies.
enum class Compositing {
  kOff,
  // It paints the screen itself and puts override-redirect windows above the windows it
  // manages, whatever their stacking order says.
  kOn,
};
enum class Placement {
  kFree,  // a window may be moved partly past every edge of the screen
  // A window that its program moves partly past an edge of the screen is pulled back, so that
  // all of it is on the screen.
  kKeepsOnScreen,
};
enum class Shadows {
  kNone,
  kDrawn,  // around a window without a frame too, following its shape
};

struct WindowManagerInfo {
  std::string_view name;
  Compositing compositing;
  Placement placement;
  Shadows shadows;
};

// "none" first, then every window manager that start_wm.sh can start.
std::span<const WindowManagerInfo> WindowManagers();
// The entry named `name`; throws std::invalid_argument if there is none.
const WindowManagerInfo& WindowManagerNamed(std::string_view name);

class WindowManager {
 public:
  // Starts `name` (one of WindowManagers() but "none"; see start_wm.sh) on `display` with a
  // private HOME, in a process group of its own, and waits for it.
  WindowManager(const std::string& name, const std::string& display);
  ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;
  // The window manager's own process, for tests that stop or kill it.
  pid_t Pid() const { return process_.Pid(); }

 private:
  std::filesystem::path home_;
  Process process_;
};

}  // namespace screen
