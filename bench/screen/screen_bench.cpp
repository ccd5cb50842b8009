// screen_bench: the program on a real X server of its own (Xvfb, optionally under a window
// manager), measured from the outside.
//
//   screen_bench [--wm NAME] [--runs N] [--motions N] [--smoke]
//
// NAME is one of the window managers of the screen tests (none, openbox, icewm, fluxbox, xfwm4,
// mutter, kwin, i3), started the same way. The program is started, found and judged by the
// same code as in the screen tests (harness/Program.h).
//
// It prints
//   start-up:  time from exec until the window is mapped, shaped and its pixels are on screen,
//              and the peak resident memory of the whole run (median, min, max of N runs);
//   catch-up:  a left press, M XTest motions as fast as they go, and the time from the last
//              motion until the window stands at its final place (median of the runs);
//   requests:  what the program sends per motion delivered to it during such a drag, counted by
//              a protocol proxy between it and the server: ConfigureWindow requests, requests
//              that wait for a reply (round trips), and all requests.
// --smoke makes one short run of each, to show that the benchmark itself still works.
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "XProxy.h"
#include "harness/Process.h"
#include "harness/Program.h"
#include "harness/Servers.h"
#include "harness/XClient.h"

namespace {

using namespace screen;

constexpr Point kGrab{135, 200};  // a pixel of the stem

struct Options {
  std::string wm = "none";
  int runs = 11;
  int motions = 2000;
  bool smoke = false;
};

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

struct Summary {
  double median, min, max;
};

Summary Summarize(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  return {median, v.front(), v.back()};
}

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "screen_bench: %s\n", what.c_str());
  std::exit(1);
}

// The program, started on `display`, with its window found on `x`'s server.
struct Running {
  Process process;
  Window window = None;
};

Running Start(XClient& x, const std::string& display) {
  Running r{StartProgram({{"DISPLAY", display}}), None};
  r.window = WaitForWindow(x, r.process, 30s, 200us);
  if (r.window == None) Die("the program's window did not appear: " + r.process.Stderr());
  return r;
}

void Close(XClient& x, Running& r) {
  x.SendProtocol(r.window, "WM_DELETE_WINDOW");
  if (!r.process.Wait(10s)) Die("the program did not end on WM_DELETE_WINDOW");
}

void StartUp(XClient& x, const std::string& display, const WindowManagerInfo& wm, int runs) {
  const auto& expected = ExpectedPixels();
  std::vector<double> mapped, shaped, painted, rss;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = Clock::now();
    Running r = Start(x, display);
    mapped.push_back(Ms(Clock::now() - t0));
    if (!WaitUntil([&] { return !x.ShapeRectangles(r.window, ShapeBounding).empty(); }, 30s, 200us))
      Die("the window gets no shape");
    shaped.push_back(Ms(Clock::now() - t0));
    const Point at = x.RootPosition(r.window);
    if (!WaitUntil(
            [&] {
              return CaptureShows(x.Capture({at.x, at.y, kSize, kSize}), expected, wm);
            },
            30s, 200us))
      Die("the window does not show the picture");
    painted.push_back(Ms(Clock::now() - t0));
    Close(x, r);
    rss.push_back(static_cast<double>(r.process.Usage().ru_maxrss));
  }
  const auto report = [](const char* what, const Summary& s, const char* unit) {
    std::printf("  %-34s median %8.1f %s  (min %.1f, max %.1f)\n", what, s.median, unit, s.min,
                s.max);
  };
  std::printf("start-up, %d runs:\n", runs);
  report("exec to mapped", Summarize(mapped), "ms");
  report("exec to shaped", Summarize(shaped), "ms");
  report("exec to pixels on screen", Summarize(painted), "ms");
  report("peak resident memory", Summarize(rss), "KiB");
}

// Presses on the stem, sends `motions` motions along a zigzag as fast as XTest takes them, and
// returns the time from the last one until the window stands where it must.
double Drag(XClient& x, Window window, int motions) {
  const Point start = x.RootPosition(window);
  const Point p = start + kGrab;
  x.MovePointer(p);
  x.Button(1, true);
  // A window manager's click-to-focus grab freezes the pointer until it replays the press, and
  // the server hands out motions queued meanwhile as one: the first step shows when it is over.
  x.MovePointer(p + Point{1, 1});
  if (!WaitUntil([&] { return x.PointerPosition() == p + Point{1, 1}; }))
    Die("the pointer stays frozen after the press");
  Point last = p;
  for (int i = 1; i <= motions; ++i) {
    last = i == motions ? p + Point{163, 121}  // off the zigzag: a place not visited before
                        : p + Point{(i * 7) % 301 - 150, (i * 13) % 201 - 100};
    x.MovePointer(last, false);
    if (i % 256 == 0) XFlush(x.Dpy());
  }
  x.Sync();
  const auto sent = Clock::now();
  const Point target = last - kGrab;
  if (WaitForValue([&] { return x.RootPosition(window); }, target, 10s, 300s, 100us) != target)
    Die("the window does not reach the end of the drag");
  const double ms = Ms(Clock::now() - sent);
  x.Button(1, false);
  x.MovePointer({x.ScreenWidth() - 10, x.ScreenHeight() - 10});
  return ms;
}

void CatchUp(XClient& x, const std::string& display, int runs, int motions) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    Running r = Start(x, display);
    x.Ping(r.window);
    times.push_back(Drag(x, r.window, motions));
    Close(x, r);
  }
  const Summary s = Summarize(times);
  std::printf("drag catch-up, %d motions, %d runs:\n", motions, runs);
  std::printf("  %-34s median %8.1f ms  (min %.1f, max %.1f)\n", "last motion to final place",
              s.median, s.min, s.max);
}

void Requests(XClient& x, const std::string& server_display, int motions) {
  XProxy proxy(server_display);
  Running r = Start(x, proxy.Display());
  x.Ping(r.window);
  proxy.Reset();
  Drag(x, r.window, motions);
  // The release and the last requests are still on their way.
  x.Ping(r.window);
  const XProxy::Counts c = proxy.Snapshot();
  Close(x, r);

  const double delivered = static_cast<double>(c.events[MotionNotify]);
  const auto per = [&](std::uint64_t n) { return delivered > 0 ? n / delivered : 0.0; };
  std::printf("requests during a drag of %d motions (through a counting proxy):\n", motions);
  std::printf("  %-34s %8.0f\n", "motions delivered to the program", delivered);
  std::printf("  %-34s %8llu  (%.2f per motion)\n", "ConfigureWindow requests",
              static_cast<unsigned long long>(c.requests[X_ConfigureWindow]),
              per(c.requests[X_ConfigureWindow]));
  std::printf("  %-34s %8llu  (%.2f per motion)\n", "replies (round trips)",
              static_cast<unsigned long long>(c.replies), per(c.replies));
  std::printf("  %-34s %8llu  (%.2f per motion)\n", "all requests",
              static_cast<unsigned long long>(c.Requests()), per(c.Requests()));
  std::printf("  %-34s %8llu\n", "errors", static_cast<unsigned long long>(c.errors));
}

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const auto value = [&] {
      if (++i >= argc) Die("missing value after " + a);
      return std::string(argv[i]);
    };
    if (a == "--wm")
      o.wm = value();
    else if (a == "--runs")
      o.runs = std::max(1, std::atoi(value().c_str()));
    else if (a == "--motions")
      o.motions = std::max(2, std::atoi(value().c_str()));
    else if (a == "--smoke")
      o.smoke = true;
    else
      Die("usage: screen_bench [--wm NAME] [--runs N] [--motions N] [--smoke]");
  }
  try {
    WindowManagerNamed(o.wm);
  } catch (const std::invalid_argument& e) {
    std::string names;
    for (const WindowManagerInfo& wm : WindowManagers()) names += " " + std::string(wm.name);
    Die(std::string(e.what()) + "; --wm takes one of" + names);
  }
  if (o.smoke) {
    o.runs = 1;
    o.motions = 200;
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = Parse(argc, argv);
  try {
    const WindowManagerInfo& info = WindowManagerNamed(o.wm);
    XServer server;
    std::unique_ptr<WindowManager> wm;
    if (o.wm != "none") wm = std::make_unique<WindowManager>(o.wm, server.Display());
    XClient x(server.Display());
    CreateUnderlay(x, info);
    std::printf("screen_bench: %s on Xvfb %s, window manager: %s\n", ProgramPath(),
                server.Display().c_str(), o.wm.c_str());
    StartUp(x, server.Display(), info, o.smoke ? 1 : std::max(o.runs, 10));
    CatchUp(x, server.Display(), o.smoke ? 1 : std::max(o.runs / 2, 3), o.motions);
    Requests(x, server.Display(), o.motions);
  } catch (const std::exception& e) {
    Die(e.what());
  }
  return 0;
}
