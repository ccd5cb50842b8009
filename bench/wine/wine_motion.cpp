// wine_motion: does every pointer motion that X delivers reach a Win32 program under Wine at
// once? Runs motion_probe.exe under Wine on the display in DISPLAY and drags its window's
// capture with XTest, one motion at a time: each motion must come out of the probe as a
// WM_MOUSEMOVE within 100 ms. A motion that does not is held back; the tool then waits a second
// more, sending nothing, to tell a slow motion from one that waits for the next X event.
//
//   wine_motion PROBE.exe [DRAGS] [MOTIONS] [getmessage|newinput]
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

FILE* gProbe = nullptr;

// The probe's next line, or "" after `ms` milliseconds without one.
std::string Line(int ms) {
  static std::string buffer;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (const auto nl = buffer.find('\n'); nl != std::string::npos) {
      std::string line = buffer.substr(0, nl);
      buffer.erase(0, nl + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();  // the C runtime's text mode
      return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return "";
    pollfd fd{fileno(gProbe), POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
    char chunk[256];
    const ssize_t n = read(fileno(gProbe), chunk, sizeof chunk);
    if (n <= 0) return "";
    buffer.append(chunk, static_cast<std::size_t>(n));
  }
}

// Waits for the probe to report the pointer at (x, y).
bool Reported(int x, int y, int ms) {
  const std::string want = "move " + std::to_string(x) + " " + std::to_string(y);
  for (std::string line; !(line = Line(ms)).empty();)
    if (line == want) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: wine_motion PROBE.exe [DRAGS] [MOTIONS] [getmessage|newinput]\n");
    return 2;
  }
  const int drags = argc > 2 ? std::atoi(argv[2]) : 110;
  const int motions = argc > 3 ? std::atoi(argv[3]) : 50;
  const std::string mode = argc > 4 ? argv[4] : "";
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 2;
  gProbe = popen(("wine '" + std::string(argv[1]) + "' " + mode).c_str(), "r");
  if (!gProbe || Line(30000) != "ready") return 2;
  usleep(500'000);  // the window is mapped a moment after ShowWindow returns

  int held = 0, late = 0, sent = 0, held_releases = 0;
  for (int d = 0; d < drags; ++d) {
    // The window stands where the last drag left it: even drags end where they began.
    XTestFakeMotionEvent(display, -1, 150, 150, 0);
    XSync(display, False);
    Reported(150, 150, 100);
    XTestFakeButtonEvent(display, 1, True, 0);
    XSync(display, False);
    for (int i = 1; i <= motions; ++i, ++sent) {
      const int x = 150 + (d % 2 ? -i : i);
      XTestFakeMotionEvent(display, -1, x, 150, 0);
      XSync(display, False);
      if (Reported(x, 150, 100)) continue;
      ++held;
      // Nothing more is sent: does it come by itself?
      const bool came = Reported(x, 150, 1000);
      late += came;
      std::printf("drag %d motion %d held back%s\n", d, i,
                  came ? "; it came later by itself" : "; it waited for the next X event");
      std::fflush(stdout);
    }
    XTestFakeButtonEvent(display, 1, False, 0);
    XSync(display, False);
    std::string line;
    while (!(line = Line(1000)).empty() && line != "up") {
    }
    if (line.empty()) {
      ++held_releases;
      std::printf("drag %d: the release held back\n", d);
      std::fflush(stdout);
      while (!(line = Line(1000)).empty() && line != "up") {
      }
    }
  }
  std::printf("%d drags, %d motions: %d held back over 100 ms (%d of them came within 1 s "
              "without another X event), %d releases held back over 1 s\n",
              drags, sent, held, late, held_releases);
  std::fflush(stdout);
  // The probe runs until Wine's server ends it.
  _exit(0);
}
