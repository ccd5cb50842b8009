// X servers and window managers that a test starts for itself. Each Xvfb picks a free display
// number through -displayfd, so any number of tests can run side by side.
#pragma once

#include <filesystem>
#include <string>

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

// Waits until a window manager owns WM_S0 and redirects the root window's substructure; true if
// that happened within `timeout`.
bool WaitForWindowManager(const std::string& display, Clock::duration timeout = 2 * kPatience);

class WindowManager {
 public:
  // Starts `name` (openbox, icewm, fluxbox or xfwm4; see start_wm.sh) on `display` with a
  // private HOME and waits for it.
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
