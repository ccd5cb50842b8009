// The one table of what differs between the platforms that the screen tests run the program on:
// the X11 build itself, and the Windows build under Wine (SCREEN_PLATFORM=wine, with
// SCREEN_PROGRAM naming toadstool.exe; run_under_wine.sh sets both). Everything the tests check
// is the same on both; only how the program is started, what its window is called by the
// system that makes it, how it is asked from outside to end, and which checks concern a
// platform's own machinery differ.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "Process.h"

namespace screen {

// A way of asking the running program, from outside its window, to end as it ends on Terminate.
struct EndRequest {
  std::string_view name;  // a test name's last part: "SIGTERM", "LogOff"
  std::function<void(const Process& program)> ask;
};
inline void PrintTo(const EndRequest& request, std::ostream* out) {
  *out << request.name;
}

struct ProgramPlatform {
  std::string_view name;  // "x11", "wine"
  // The command before the program file: nothing, or Wine.
  std::vector<std::string> launcher;
  // WM_CLASS as the window carries it: the program's own class hint, or the one Wine makes of
  // the executable's name.
  std::string_view wm_class;
  // The sizes of the images in _NET_WM_ICON, in order: the program's own, or Wine's two of
  // the class icon.
  std::vector<int> icon_sizes;
  // Whether the program sets the input shape as well as the bounding one. Wine sets only the
  // bounding shape; X takes input only where both meet, so the outline decides input all the same
  // (the capture tests press through the holes).
  bool sets_input_shape;
  // Whether the program comes up through screen_bench's counting proxy: Wine's window does not
  // appear behind it (not looked into), so the benchmark counts no requests under Wine.
  bool runs_through_proxy;
  // Signals, log-off: the first is the one tests use when any will do.
  std::vector<EndRequest> end_requests;
  // The tests (a gtest filter's negative patterns) that check a part of the platform's own
  // machinery that the other platform has not, with the reason.
  std::string_view not_applicable;
};

// The platform of this run (SCREEN_PLATFORM, "x11" unless set).
const ProgramPlatform& CurrentPlatform();

}  // namespace screen
