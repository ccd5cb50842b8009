// screen_bench: the program on a real X server of its own (Xvfb, optionally under a window
// manager), measured from the outside.
//
//   screen_bench [--wm NAME] [--only PART,...] [--runs N] [--motions N] [--rate HZ]
//                [--duration S] [--program PATH] [--also PATH]... [--callgrind]
//                [--startup-only] [--smoke]
//
// NAME is one of the window managers of the screen tests (none, openbox, icewm, fluxbox, xfwm4,
// mutter, kwin, i3), started the same way, or silent: a window manager of the benchmark's own
// that frames windows and moves them as asked but never reports where they went (silent_wm.cpp).
// The program is started, found and judged by the same code as in the screen tests
// (harness/Program.h).
//
// The parts, all of them unless --only names some (PART is one of these names):
//   startup:   time from exec until the window is mapped, shaped and its pixels are on screen,
//              and the peak resident memory of the whole run (median, min, max of N runs), for
//              the program and, run by run in turn with it, for bare_xlib, a plain Xlib client
//              that shows the same picture the same way; with --callgrind, also the
//              instructions each of the two executes from exec until it first waits idle after
//              painting, counted by valgrind's callgrind (see CountStartUp);
//   catchup:   a left press, M XTest motions as fast as they go, and the time from the last
//              motion until the window stands at its final place (median of the runs);
//   requests:  what the program sends per motion delivered to it during such a drag, counted by
//              a protocol proxy between it and the server: ConfigureWindow requests, requests
//              that wait for a reply (round trips), and all requests;
//   paced:     a drag along circles at HZ motions a second (1000, as a fast mouse reports) for
//              S seconds (3): the window's lag behind the pointer, read every 4 ms, median and
//              worst, the catch-up after the last motion, and, in a second run through the
//              proxy, the requests per motion delivered;
//   burst:     200 motions sent at once (a stalled machine catching up, a tablet's pen): the
//              catch-up after the last one and how often the window moved meanwhile;
//   flood:     the catch-up after 20,000 motions as fast as they go.
// --program measures another build of the program (e.g. build/release/src/toadstool), and
// --also adds the start-up of one more, in turn with the others (an older build, say);
// --startup-only is short for --only startup; --smoke makes one short run of each part, to show
// that the benchmark itself still works.
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/shape.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "PacedPointer.h"
#include "XProxy.h"
#include "harness/Platform.h"
#include "harness/Process.h"
#include "harness/Program.h"
#include "harness/Servers.h"
#include "harness/XClient.h"

#if !defined(TOADSTOOL_BARE_XLIB) || !defined(TOADSTOOL_PICTURE)
#error "TOADSTOOL_BARE_XLIB and TOADSTOOL_PICTURE must name the bare Xlib client and its picture"
#endif
#ifndef SILENT_WM
#error "SILENT_WM must name the window manager that answers no move"
#endif

namespace {

using namespace screen;

const std::vector<std::string> kParts = {"startup", "catchup", "requests",
                                         "paced",   "burst",   "flood"};

// Not one of the screen tests' window managers: it frames windows as they do, draws no shadows
// and leaves windows where their programs put them.
constexpr WindowManagerInfo kSilent{"silent", Compositing::kOff, Placement::kFree, Shadows::kNone};

struct Options {
  std::string wm = "none";
  std::vector<std::string> only;  // empty: every part
  int runs = 11;
  int motions = 2000;
  double rate = 1000;
  double duration = 3;
  std::string program = ProgramPath();
  std::vector<std::string> also;  // other builds whose start-up is measured in turn with it
  bool callgrind = false;
  bool smoke = false;
  bool Measures(const std::string& part) const {
    return only.empty() || std::find(only.begin(), only.end(), part) != only.end();
  }
};

// What is started, and the name it is reported under.
struct Client {
  std::string name;
  std::vector<std::string> argv;
};

std::vector<Client> StartUpClients(const Options& o) {
  std::vector<Client> clients{{"toadstool", ProgramCommand(o.program)}};
  for (const std::string& build : o.also) clients.push_back({build, ProgramCommand(build)});
  clients.push_back({"bare_xlib", {TOADSTOOL_BARE_XLIB, TOADSTOOL_PICTURE}});
  return clients;
}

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

Running Start(XClient& x, const std::string& display, const std::string& program) {
  Running r{Process(ProgramCommand(program), {{"DISPLAY", display}}), None};
  r.window = WaitForWindow(x, r.process, 30s, 200us);
  if (r.window == None) Die("the program's window did not appear: " + r.process.Stderr());
  return r;
}

void Close(XClient& x, Running& r) {
  const Window frame = x.FrameOf(r.window);
  x.SendProtocol(r.window, "WM_DELETE_WINDOW");
  if (!r.process.Wait(10s)) Die("the program did not end on WM_DELETE_WINDOW");
  // The next program's window gets the same id from the server. A window manager that is still
  // working through this one's requests would apply them to that window.
  if (frame != r.window && frame != None && !WaitUntil([&] { return !x.Exists(frame); }))
    Die("the window manager keeps the frame of a closed window");
}

// The two clients take turns, so that both see the same machine and the same server.
void StartUp(XClient& x, const std::string& display, const WindowManagerInfo& wm, int runs,
             const std::vector<Client>& clients) {
  const auto& expected = ExpectedPixels();
  struct Times {
    std::vector<double> mapped, shaped, painted, rss;
  };
  std::vector<Times> times(clients.size());
  for (int i = 0; i < runs; ++i) {
    for (std::size_t c = 0; c < clients.size(); ++c) {
      Times& t = times[c];
      const auto t0 = Clock::now();
      Running r{Process(clients[c].argv, {{"DISPLAY", display}}), None};
      r.window = WaitForWindow(x, r.process, 30s, 200us);
      if (r.window == None)
        Die(clients[c].name + "'s window did not appear: " + r.process.Stderr());
      t.mapped.push_back(Ms(Clock::now() - t0));
      if (!WaitUntil([&] { return !x.ShapeRectangles(r.window, ShapeBounding).empty(); }, 30s,
                     200us))
        Die(clients[c].name + "'s window gets no shape");
      t.shaped.push_back(Ms(Clock::now() - t0));
      // One pixel of the stem is watched, since a whole capture at every look would keep the
      // server busy; both clients paint the picture in one request, so once that pixel is
      // there the rest is, which the whole capture then confirms.
      // A window manager may move the window after showing it (i3 maps it a few pixels off,
      // and the program moves it back), so its place is looked up again now and then; not at
      // every look, which would add a round trip to each.
      Point at = x.RootPosition(r.window);
      auto placed = Clock::now();
      const std::vector<std::uint32_t> stem{
          expected[static_cast<std::size_t>(kStem.y) * kSize + kStem.x]};
      if (!WaitUntil(
              [&] {
                if (x.Capture({at.x + kStem.x, at.y + kStem.y, 1, 1}) == stem &&
                    CaptureShows(x.Capture({at.x, at.y, kSize, kSize}), expected, wm))
                  return true;
                if (Clock::now() - placed > 5ms) {
                  at = x.RootPosition(r.window);
                  placed = Clock::now();
                }
                return false;
              },
              30s, 100us))
        Die(clients[c].name + "'s window does not show the picture");
      t.painted.push_back(Ms(Clock::now() - t0));
      Close(x, r);
      t.rss.push_back(static_cast<double>(r.process.Usage().ru_maxrss));
    }
  }
  const auto report = [](const char* what, const Summary& s, const char* unit) {
    std::printf("  %-34s median %8.1f %s  (min %.1f, max %.1f)\n", what, s.median, unit, s.min,
                s.max);
  };
  for (std::size_t c = 0; c < clients.size(); ++c) {
    std::printf("start-up of %s, %d runs:\n", clients[c].name.c_str(), runs);
    report("exec to mapped", Summarize(times[c].mapped), "ms");
    report("exec to shaped", Summarize(times[c].shaped), "ms");
    report("exec to pixels on screen", Summarize(times[c].painted), "ms");
    report("peak resident memory", Summarize(times[c].rss), "KiB");
  }
}

// Instructions from exec until the client first waits idle after painting. callgrind counts
// from the first instruction of the dynamic loader and writes a part of its profile each time
// the client enters its idle wait (--dump-before=*WaitForEvents*: the program's
// X11WindowSystem::WaitForEvents, bare_xlib's WaitForEvents, both just before their poll);
// the count is the sum of the parts up to the first one in which XPutImage was called. Nothing
// in the client is built for this; it is ended by SIGTERM once that part has been written.
double CountStartUp(const std::string& display, const Client& client) {
  char dir[] = "/tmp/screen_bench.XXXXXX";
  if (!mkdtemp(dir)) Die("cannot make a directory for callgrind's output");
  const std::string out = std::string(dir) + "/callgrind.out";
  std::vector<std::string> argv = {"valgrind", "--tool=callgrind", "--callgrind-out-file=" + out,
                                   "--dump-before=*WaitForEvents*"};
  argv.insert(argv.end(), client.argv.begin(), client.argv.end());
  Process p(argv, {{"DISPLAY", display}});
  // A part is complete once its totals are written, which callgrind does last.
  const auto readPart = [&](int part, std::string& text) {
    std::FILE* f = std::fopen((out + "." + std::to_string(part)).c_str(), "r");
    if (!f) return false;
    text.clear();
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
    return text.find("\ntotals:") != std::string::npos;
  };
  double total = 0;
  int part = 1;
  std::string text;
  for (bool painted = false; !painted; ++part) {
    if (!WaitUntil([&] { return readPart(part, text) || !p.Running(); }, 120s, 10ms) ||
        !readPart(part, text))
      Die("callgrind wrote no part " + std::to_string(part) + " for " + client.name + ": " +
          p.Stderr());
    const std::size_t at = text.find("\nsummary:");
    if (at == std::string::npos) Die("callgrind's part has no summary");
    total += std::strtod(text.c_str() + at + 10, nullptr);
    painted = text.find("XPutImage") != std::string::npos;
  }
  p.Stop(SIGTERM);
  for (int i = 0; i <= part; ++i) std::remove((out + (i ? "." + std::to_string(i) : "")).c_str());
  rmdir(dir);
  return total;
}

void CountStartUps(const std::string& display, int runs, const std::vector<Client>& clients) {
  std::vector<std::vector<double>> counts(clients.size());
  for (int i = 0; i < runs; ++i)
    for (std::size_t c = 0; c < clients.size(); ++c)
      counts[c].push_back(CountStartUp(display, clients[c]));
  std::printf(
      "instructions from exec to the first idle wait after painting (callgrind), %d runs:\n", runs);
  for (std::size_t c = 0; c < clients.size(); ++c) {
    const Summary s = Summarize(counts[c]);
    std::printf("  %-34s median %10.0f  (min %.0f, max %.0f)\n", clients[c].name.c_str(), s.median,
                s.min, s.max);
  }
}

// Presses on the stem and returns the pointer's place once the program drags.
Point Press(XClient& x, Window window) {
  const Point p = x.RootPosition(window) + kStem;
  x.MovePointer(p);
  x.Press(1);
  // A window manager's click-to-focus grab freezes the pointer until it replays the press, and
  // the server hands out motions queued meanwhile as one: the first step shows when it is over.
  x.MovePointer(p + Point{1, 1});
  if (!WaitUntil([&] { return x.PointerPosition() == p + Point{1, 1}; }))
    Die("the pointer stays frozen after the press");
  return p + Point{1, 1};
}

void Release(XClient& x) {
  x.Release(1);
  x.MovePointer({x.ScreenWidth() - 10, x.ScreenHeight() - 10});
}

// Sends `motions` motions along a zigzag around the pressed point `p` as fast as XTest takes
// them, and returns the time from the last one until the window stands where it must.
double Zigzag(XClient& x, Window window, Point p, int motions) {
  Point last = p;
  for (int i = 1; i <= motions; ++i) {
    last = i == motions ? p + Point{163, 121}  // off the zigzag: a place not visited before
                        : p + Point{(i * 7) % 301 - 150, (i * 13) % 201 - 100};
    x.MovePointer(last, Flush::kLater);
    if (i % 256 == 0) XFlush(x.Dpy());
  }
  x.Sync();
  const auto sent = Clock::now();
  const Point target = last - kStem;
  const Point reached =
      WaitForValue([&] { return x.RootPosition(window); }, target, 10s, 300s, 100us);
  if (reached != target)
    Die("the window stops at " + ToString(reached) + ", not at the end of the drag " +
        ToString(target));
  return Ms(Clock::now() - sent);
}

double Drag(XClient& x, Window window, int motions) {
  const Point p = Press(x, window);
  const double ms = Zigzag(x, window, p, motions);
  Release(x);
  return ms;
}

// `title` names the drag in the report: a catch-up or a flood.
void CatchUp(XClient& x, const std::string& display, const std::string& program, const char* title,
             int runs, int motions) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    Running r = Start(x, display, program);
    x.Ping(r.window);
    times.push_back(Drag(x, r.window, motions));
    Close(x, r);
  }
  const Summary s = Summarize(times);
  std::printf("%s, %d motions, %d runs:\n", title, motions, runs);
  std::printf("  %-34s median %8.1f ms  (min %.1f, max %.1f)\n", "last motion to final place",
              s.median, s.min, s.max);
}

void PrintRequests(const XProxy::Counts& c) {
  const double delivered = static_cast<double>(c.events[MotionNotify]);
  const auto per = [&](std::uint64_t n) { return delivered > 0 ? n / delivered : 0.0; };
  std::printf("  %-34s %8.0f\n", "motions delivered to the program", delivered);
  std::printf("  %-34s %8llu  (%.2f per motion)\n", "ConfigureWindow requests",
              static_cast<unsigned long long>(c.requests[X_ConfigureWindow]),
              per(c.requests[X_ConfigureWindow]));
  std::printf("  %-34s %8llu  (%.2f per motion)\n", "replies (round trips)",
              static_cast<unsigned long long>(c.replies), per(c.replies));
  std::printf("  %-34s %8llu  (%.2f per motion)\n", "all requests",
              static_cast<unsigned long long>(c.Requests()), per(c.Requests()));
  std::printf("  %-34s %8llu\n", "errors", static_cast<unsigned long long>(c.errors));
  // The answers to the moves: the server's own reports, or a window manager's synthetic ones.
  std::printf("  %-34s %8llu  (%llu of them synthetic)\n", "ConfigureNotify events",
              static_cast<unsigned long long>(c.events[ConfigureNotify]),
              static_cast<unsigned long long>(c.synthetic[ConfigureNotify]));
}

void Requests(XClient& x, const std::string& server_display, const std::string& program,
              int motions) {
  XProxy proxy(server_display);
  Running r = Start(x, proxy.Display(), program);
  x.Ping(r.window);
  proxy.Reset();
  Drag(x, r.window, motions);
  // The release and the last requests are still on their way.
  x.Ping(r.window);
  const XProxy::Counts c = proxy.Snapshot();
  Close(x, r);
  std::printf("requests during a drag of %d motions (through a counting proxy):\n", motions);
  PrintRequests(c);
}

void Paced(XClient& x, const std::string& server_display, const std::string& program, double rate,
           double seconds) {
  PacedDrag d;
  {
    Running r = Start(x, server_display, program);
    x.Ping(r.window);
    const Point start = Press(x, r.window);
    d = RunPacedDrag(x, server_display, r.window, kStem, start, rate, seconds);
    Release(x);
    Close(x, r);
  }
  std::printf("paced pointer, %.0f motions a second for %.1f s along circles (%d motions):\n", rate,
              seconds, d.motions);
  if (!d.lags_ms.empty()) {
    const Summary s = Summarize(d.lags_ms);
    std::printf("  %-34s median %8.1f ms  (worst %.1f)\n", "lag behind the pointer", s.median,
                s.max);
  }
  std::printf("  %-34s %8d  (%d between the two writes of a move, %d elsewhere)\n",
              "readings of the window's place", d.readings, d.between_writes, d.unmatched);
  if (d.catch_up_ms < 0)
    std::printf("  %-34s never\n", "last motion to final place");
  else
    std::printf("  %-34s %8.1f ms\n", "last motion to final place", d.catch_up_ms);
  std::printf("  %-34s %8s\n", "ends at pointer - grab point", d.ends_under_pointer ? "yes" : "NO");

  if (!CurrentPlatform().runs_through_proxy) return;
  XProxy proxy(server_display);
  Running r = Start(x, proxy.Display(), program);
  x.Ping(r.window);
  const Point start = Press(x, r.window);
  proxy.Reset();
  RunPacedDrag(x, server_display, r.window, kStem, start, rate, seconds);
  x.Ping(r.window);
  const XProxy::Counts c = proxy.Snapshot();
  Release(x);
  Close(x, r);
  std::printf("  the same drag through the counting proxy:\n");
  PrintRequests(c);
}

// The window's moves: ConfigureNotify events of its frame (the window itself with no window
// manager) that report a new place.
class MoveCounter {
 public:
  MoveCounter(const std::string& display, Window window) : x_(display) {
    frame_ = x_.FrameOf(window);
    last_ = x_.RootPosition(frame_);
    XSelectInput(x_.Dpy(), frame_, StructureNotifyMask);
    x_.Sync();
  }
  int Count() {
    x_.Sync();
    int moves = 0;
    while (XPending(x_.Dpy()) > 0) {
      XEvent e;
      XNextEvent(x_.Dpy(), &e);
      if (e.type != ConfigureNotify || e.xconfigure.window != frame_) continue;
      const Point at{e.xconfigure.x, e.xconfigure.y};
      if (at == last_) continue;
      last_ = at;
      ++moves;
    }
    return moves;
  }

 private:
  XClient x_;
  Window frame_ = None;
  Point last_;
};

void Burst(XClient& x, const std::string& display, const std::string& program, int runs,
           int motions) {
  std::vector<double> times, moves;
  for (int i = 0; i < runs; ++i) {
    Running r = Start(x, display, program);
    x.Ping(r.window);
    const Point p = Press(x, r.window);
    if (WaitForValue([&] { return x.RootPosition(r.window); }, p - kStem) != p - kStem)
      Die("the window does not follow the first motion");
    x.Ping(r.window);
    MoveCounter counter(display, r.window);
    times.push_back(Zigzag(x, r.window, p, motions));
    x.Ping(r.window);
    moves.push_back(counter.Count());
    Release(x);
    Close(x, r);
  }
  const Summary t = Summarize(times), m = Summarize(moves);
  std::printf("burst of %d motions sent at once, %d runs:\n", motions, runs);
  std::printf("  %-34s median %8.1f ms  (min %.1f, max %.1f)\n", "last motion to final place",
              t.median, t.min, t.max);
  std::printf("  %-34s median %8.0f     (min %.0f, max %.0f)\n", "moves of the window", m.median,
              m.min, m.max);
}

std::vector<std::string> Split(const std::string& list) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (;;) {
    const std::size_t comma = list.find(',', from);
    out.push_back(list.substr(from, comma - from));
    if (comma == std::string::npos) return out;
    from = comma + 1;
  }
}

Options Parse(int argc, char** argv) {
  static const char* kUsage =
      "usage: screen_bench [--wm NAME] [--only startup,catchup,requests,paced,burst,flood] "
      "[--runs N] [--motions N] [--rate HZ] [--duration S] [--program PATH] [--also PATH] "
      "[--callgrind] [--startup-only] [--smoke]";
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const auto value = [&] {
      if (++i >= argc) Die("missing value after " + a);
      return std::string(argv[i]);
    };
    if (a == "--wm")
      o.wm = value();
    else if (a == "--only")
      o.only = Split(value());
    else if (a == "--startup-only")
      o.only = {"startup"};
    else if (a == "--runs")
      o.runs = std::max(1, std::atoi(value().c_str()));
    else if (a == "--motions")
      o.motions = std::max(2, std::atoi(value().c_str()));
    else if (a == "--rate")
      o.rate = std::clamp(std::atof(value().c_str()), 1.0, 100000.0);
    else if (a == "--duration")
      o.duration = std::clamp(std::atof(value().c_str()), 0.01, 600.0);
    else if (a == "--program")
      o.program = value();
    else if (a == "--also")
      o.also.push_back(value());
    else if (a == "--callgrind")
      o.callgrind = true;
    else if (a == "--smoke")
      o.smoke = true;
    else
      Die(kUsage);
  }
  for (const std::string& part : o.only)
    if (std::find(kParts.begin(), kParts.end(), part) == kParts.end())
      Die("no part named '" + part + "'; " + kUsage);
  if (o.callgrind && !o.Measures("startup"))
    Die("--callgrind counts the start-up, which --only leaves out");
  if (o.wm != kSilent.name) {
    try {
      WindowManagerNamed(o.wm);
    } catch (const std::invalid_argument& e) {
      std::string names;
      for (const WindowManagerInfo& wm : WindowManagers()) names += " " + std::string(wm.name);
      Die(std::string(e.what()) + "; --wm takes one of" + names + " " + std::string(kSilent.name));
    }
  }
  if (o.smoke) {
    o.runs = 1;
    o.motions = 200;
    o.duration = 0.3;
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = Parse(argc, argv);
  try {
    XServer server;
    const std::string& display = server.Display();
    std::unique_ptr<WindowManager> wm;
    Process silent;
    if (o.wm == kSilent.name) {
      silent = Process({SILENT_WM}, {{"DISPLAY", display}});
      if (!WaitForWindowManager(display)) Die("silent_wm did not take over the screen");
    } else if (o.wm != "none") {
      wm = std::make_unique<WindowManager>(o.wm, display);
    }
    XClient x(display);
    const WindowManagerInfo& info = o.wm == kSilent.name ? kSilent : WindowManagerNamed(o.wm);
    CreateUnderlay(x, info);
    std::printf("screen_bench: %s on Xvfb %s, window manager: %s\n", o.program.c_str(),
                display.c_str(), o.wm.c_str());
    if (o.Measures("startup")) {
      const std::vector<Client> clients = StartUpClients(o);
      StartUp(x, display, info, o.smoke ? 1 : std::max(o.runs, 10), clients);
      if (o.callgrind) CountStartUps(display, o.smoke ? 1 : 3, clients);
    }
    if (o.Measures("catchup"))
      CatchUp(x, display, o.program, "drag catch-up", o.smoke ? 1 : std::max(o.runs / 2, 3),
              o.motions);
    if (o.Measures("requests") && CurrentPlatform().runs_through_proxy) Requests(x, display, o.program, o.motions);
    if (o.Measures("paced")) Paced(x, display, o.program, o.rate, o.duration);
    if (o.Measures("burst")) Burst(x, display, o.program, o.smoke ? 1 : 5, 200);
    if (o.Measures("flood"))
      CatchUp(x, display, o.program, "flood", o.smoke ? 1 : 3, o.smoke ? 2000 : 20000);
  } catch (const std::exception& e) {
    Die(e.what());
  }
  return 0;
}
