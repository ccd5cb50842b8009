#include "Platform.h"

#include <csignal>
#include <cstdlib>
#include <stdexcept>

namespace screen {

namespace {

EndRequest Signal(std::string_view name, int signal) {
  return {name, [signal](const Process& program) { program.Signal(signal); }};
}

// Wine's log-off: every program of the prefix gets WM_QUERYENDSESSION and WM_ENDSESSION.
void WineLogOff(const Process&) {
  Process wineboot({"wineboot", "--end-session"});
  if (!wineboot.Wait(kPatience)) throw std::runtime_error("wineboot --end-session hangs");
}

const std::vector<ProgramPlatform>& Platforms() {
  static const std::vector<ProgramPlatform> platforms{
      {.name = "x11",
       .launcher = {},
       .wm_class = std::string_view("toadstool\0Toadstool\0", 20),
       .icon_sizes = {32},
       .sets_input_shape = true,
       .runs_through_proxy = true,
       .end_requests = {Signal("SIGTERM", SIGTERM), Signal("SIGINT", SIGINT),
                        Signal("SIGHUP", SIGHUP)},
       .not_applicable = ""},
      {.name = "wine",
       .launcher = {"wine"},
       .wm_class = std::string_view("toadstool.exe\0toadstool.exe\0", 28),
       .icon_sizes = {32, 16},
       .sets_input_shape = false,
       .runs_through_proxy = false,
       // A Windows program has no signals: SIGTERM and SIGHUP end Wine at once (143, 129), and
       // Wine hands SIGINT to no program that has no console.
       .end_requests = {{"LogOff", WineLogOff}},
       .not_applicable =
           // The session manager (XSMP) and the launcher's startup notification are the X11
           // backend's; a Windows program hears of log-off from Windows.
           "Session*:Startup*:"
           // Wine owns the X connection, its descriptors and its errors: it says more than one
           // line when the display is missing or lost, and goes on with its own idea of a
           // window that another X client destroyed.
           "LifecycleWithoutDisplay*:LifecycleDisplayLost*:LifecycleClosedDescriptors*:"
           "*LifecycleWindowDestroyed*:"
           // Wine's SetCapture takes no X grab: it lives on X's automatic grab while a button
           // is held on its window, and no Win32 call can hand that back, so a press held there
           // (the middle, the wheel, a side button) keeps the pointer from the window below
           // until its release. And Wine takes the pointer on another X screen for a place on
           // its own.
           "Capture/CaptureTable.*/*WhileButton*IsHeld:Capture/CaptureTable.*/*WhileTheMiddleIsHeld:"
           "Capture/CaptureTable.*/*QueuedBehindA*:CaptureOnTwoScreens*:"
           // When a window manager dies holding the moves of a drag, the server puts the
           // window back where it stood, but Wine keeps the place it asked for as the window's.
           "DragAfterTheWindowManagerDied*:"
           // The size hints are Wine's, and so is the conversion of a picture to a screen of
           // another depth than 24 bits.
           "WindowTest.AsksForNoDecorationsAndAFixedPlaceAndSize:"
           "WindowDepths/*15Bits:WindowDepths/*16Bits:WindowDepths/*30Bits"},
  };
  return platforms;
}

}  // namespace

const ProgramPlatform& CurrentPlatform() {
  static const ProgramPlatform& platform = []() -> const ProgramPlatform& {
    const char* name = std::getenv("SCREEN_PLATFORM");
    const std::string_view wanted = name && *name ? name : "x11";
    for (const ProgramPlatform& p : Platforms())
      if (p.name == wanted) return p;
    throw std::invalid_argument("unknown SCREEN_PLATFORM " + std::string(wanted));
  }();
  return platform;
}

}  // namespace screen
