#include "PacedPointer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <thread>

namespace screen {

namespace {

struct Motion {
  Clock::time_point at;
  Point pointer;
};

struct Reading {
  Clock::time_point before, after;  // the request went out, the answer came back
  Point window;
};

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Where the pointer stands `t` seconds into the drag.
Point PathAt(Point start, double t) {
  constexpr double kRadius = 100, kTurnsPerSecond = 2, kDrift = 30;  // pixels, pixels a second
  const double angle = 2 * std::numbers::pi * kTurnsPerSecond * t;
  return start + Point{static_cast<int>(std::lround(kRadius * std::sin(angle) + kDrift * t)),
                       static_cast<int>(std::lround(kRadius * (1 - std::cos(angle))))};
}

void Match(const std::vector<Motion>& motions, const std::vector<Reading>& readings, Point grab,
           PacedDrag& out) {
  std::size_t oldest = 0;  // the motion that the last reading matched
  for (const Reading& r : readings) {
    const Point at = r.window + grab;
    const auto sent = std::partition_point(motions.begin(), motions.end(),
                                           [&](const Motion& m) { return m.at <= r.after; });
    const auto end = static_cast<std::size_t>(sent - motions.begin());
    std::size_t i = oldest;
    while (i < end && !(motions[i].pointer == at)) ++i;
    if (i == end) {
      const bool left_written = std::any_of(motions.begin() + static_cast<long>(oldest), sent,
                                            [&](const Motion& m) { return m.pointer.x == at.x; });
      ++(left_written ? out.between_writes : out.unmatched);
      continue;
    }
    oldest = i;
    // The pointer stood there until the next motion, if that came before the reading.
    const Clock::time_point mid = r.before + (r.after - r.before) / 2;
    double lag = 0;
    if (i + 1 < motions.size() && motions[i + 1].at < mid) lag = Ms(mid - motions[i + 1].at);
    out.lags_ms.push_back(lag);
  }
}

}  // namespace

PacedDrag RunPacedDrag(const XClient& x, const std::string& display, Window window, Point grab,
                       Point start, double rate, double seconds) {
  PacedDrag out;
  const auto period =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
  const auto count = static_cast<long>(rate * seconds);
  std::vector<Motion> motions;
  motions.reserve(static_cast<std::size_t>(count) + 1);
  std::vector<Reading> readings;
  readings.reserve(static_cast<std::size_t>(seconds * 250) + 16);

  // The reader has a connection of its own: its round trips must not hold up the motions.
  XClient reader(display);
  std::atomic<bool> done{false};
  const auto begin = Clock::now();
  motions.push_back({begin, start});
  std::thread reading([&] {
    for (long k = 1; !done.load(std::memory_order_relaxed); ++k) {
      std::this_thread::sleep_until(begin + k * 4ms);
      const auto before = Clock::now();
      const Point w = reader.RootPosition(window);
      readings.push_back({before, Clock::now(), w});
    }
  });
  for (long k = 1; k <= count; ++k) {
    const auto at = begin + k * period;
    const Point p = PathAt(start, std::chrono::duration<double>(at - begin).count());
    if (p == motions.back().pointer) continue;  // a mouse reports only when it moves
    std::this_thread::sleep_until(at);
    x.MovePointer(p, Flush::kLater);
    XFlush(x.Dpy());
    motions.push_back({Clock::now(), p});
  }
  done = true;
  reading.join();

  const Point last = motions.back().pointer;
  const Point target = last - grab;
  if (WaitForValue([&] { return x.RootPosition(window); }, target, 10s, 300s, 100us) == target)
    out.catch_up_ms = Ms(Clock::now() - motions.back().at);
  // Once the program has dealt with everything, the window must be exactly there.
  x.Ping(window);
  out.ends_under_pointer = x.RootPosition(window) == x.PointerPosition() - grab;

  out.motions = static_cast<int>(motions.size()) - 1;
  out.readings = static_cast<int>(readings.size());
  Match(motions, readings, grab, out);
  return out;
}

}  // namespace screen
