// Polling with deadlines. A screen test never knows how long the server, the window manager and
// the program need on a busy machine, so it polls for the state it expects instead of sleeping.
#pragma once

#include <chrono>
#include <thread>

namespace screen {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// How long something that takes milliseconds on an idle machine may take on a busy one: a
// 2-core CI machine running eight screen tests at once, each with its own X server, window
// manager and program, under a sanitizer. Only a deadline, never a wait.
inline constexpr Clock::duration kPatience = 60s;

// Polls `done` until it returns true or `timeout` passes; true if it became true.
template <class Predicate>
bool WaitUntil(Predicate done, Clock::duration timeout = kPatience,
               Clock::duration interval = 2ms) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (done()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(interval);
  }
}

// Polls `read` until it yields `expected`. Gives up when the value has not changed for
// `idle_timeout`, or at `cap` in any case: slow progress is no failure, a standstill is.
// Returns the last value read.
template <class Read, class Value>
Value WaitForValue(Read read, const Value& expected, Clock::duration idle_timeout = kPatience,
                   Clock::duration cap = 5 * kPatience, Clock::duration interval = 2ms) {
  const auto start = Clock::now();
  Value last = read();
  auto last_change = start;
  while (!(last == expected)) {
    const auto now = Clock::now();
    if (now - last_change >= idle_timeout || now - start >= cap) break;
    std::this_thread::sleep_for(interval);
    Value value = read();
    if (!(value == last)) {
      last = value;
      last_change = Clock::now();
    }
  }
  return last;
}

}  // namespace screen
