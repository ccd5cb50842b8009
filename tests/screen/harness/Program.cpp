#include "Program.h"

#include <cstdlib>

#include "Picture.h"
#include "Platform.h"

#ifndef TOADSTOOL_PROGRAM
#error "TOADSTOOL_PROGRAM must name the program under test"
#endif

namespace screen {

const char* ProgramPath() {
  // Another build of the program, such as the Windows one for Wine.
  const char* other = std::getenv("SCREEN_PROGRAM");
  return other && *other ? other : TOADSTOOL_PROGRAM;
}

std::vector<std::string> ProgramCommand(const std::string& path) {
  std::vector<std::string> argv = CurrentPlatform().launcher;
  argv.push_back(path);
  return argv;
}

Process StartProgram(const Process::Environment& env) {
  // The desktop's session manager and launcher, if the tests run on one, stay out of it.
  Process::Environment merged{{"SESSION_MANAGER", std::nullopt},
                              {"DESKTOP_STARTUP_ID", std::nullopt}};
  for (const auto& [name, value] : env) merged[name] = value;
  return Process(ProgramCommand(), merged);
}

bool ShownInFrame(const XClient& x, Window w) {
  if (!x.Viewable(w)) return false;
  const Rect inside = x.Geometry(w), frame = x.Geometry(x.FrameOf(w));
  return frame.x <= inside.x && frame.y <= inside.y &&
         inside.x + inside.width <= frame.x + frame.width &&
         inside.y + inside.height <= frame.y + frame.height;
}


Window WaitForWindow(const XClient& x, Process& program, Clock::duration timeout,
                     Clock::duration interval) {
  Window window = None;
  bool shown = false;
  WaitUntil(
      [&] {
        if (!program.Running()) return true;
        window = x.FindClient(program.Pid(), "Form1");
        shown = window != None && ShownInFrame(x, window);
        return shown;
      },
      timeout, interval);
  // Not looked at again: a window manager may be moving the frame by now.
  return program.Running() && shown ? window : None;
}

Window CreateUnderlay(const XClient& x, const WindowManagerInfo& wm, const Rect& r,
                      std::uint32_t pixel, long event_mask) {
  if (wm.compositing == Compositing::kOn) return x.CreateDesktopWindow(r, pixel, event_mask);
  const Window w = x.CreateSolidWindow(r, pixel, event_mask);
  XLowerWindow(x.Dpy(), w);
  x.Sync();
  return w;
}

const std::vector<std::uint32_t>& ExpectedPixels() {
  static const std::vector<std::uint32_t> pixels = [] {
    const Picture& p = Toadstool();
    std::vector<std::uint32_t> out(p.pixels.size());
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        out[y * p.width + x] = p.Opaque(x, y) ? p.At(x, y) : kUnderlayColour;
    return out;
  }();
  return pixels;
}

bool PixelShows(std::uint32_t seen, std::uint32_t expected, const WindowManagerInfo& wm,
                std::uint32_t underlay) {
  if (seen == expected) return true;
  if (expected != underlay || wm.shadows != Shadows::kDrawn) return false;
  // The underlay has one channel, so its shades have no bits outside it. A shadow leaves it at
  // least half its brightness (a quarter is asked); black, the one colour of the picture within
  // those bits, stays apart.
  return (seen & ~underlay) == 0 && seen >= underlay / 4;
}

bool CaptureShows(const std::vector<std::uint32_t>& seen,
                  const std::vector<std::uint32_t>& expected, const WindowManagerInfo& wm) {
  if (seen.size() != expected.size()) return false;
  for (std::size_t i = 0; i < seen.size(); ++i)
    if (!PixelShows(seen[i], expected[i], wm)) return false;
  return true;
}

}  // namespace screen
