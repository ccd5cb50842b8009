// Where a window stands while moves to it are still on their way.
//
// A form sends moves without waiting, and the window system (or a window manager acting for
// it) reports positions later. A report that echoes a move still in flight, or that was made
// before the oldest move in flight was processed, says nothing new: taking it would pull a
// dragged window back. Any other report is the window manager's own word and is followed.
// When a window manager lets go of the window or dies, the moves it was holding are lost: the
// position then reported is the truth, and only moves sent after it are still to come.
// Until every move is answered, the form's next pointer motion waits (MotionPacer.h).
#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "Types.h"

namespace vcl {

class TPositionTracker {
 public:
  void Sent(TPoint position, unsigned long serial);
  // The position to take from a report, if any.
  std::optional<TPoint> Report(TPoint position, unsigned long serial);
  // The window stands at `position`, and every move sent before `serial` is lost or done. The
  // position to take, unless later moves are still in flight.
  std::optional<TPoint> Reset(TPoint position, unsigned long serial);
  // Whether moves are in flight that no report has answered yet.
  bool Unanswered() const { return FCount > 0; }

 private:
  struct TMove {
    TPoint Position;
    unsigned long Serial = 0;
  };
  // A window manager may swallow moves without a word; the oldest are forgotten past this.
  static constexpr std::size_t kMaxInFlight = 256;

  // The i-th oldest move in flight. A ring of fixed size: a drag allocates nothing.
  TMove& InFlight(std::size_t i) { return FMoves[(FOldest + i) % kMaxInFlight]; }
  void DropOldest(std::size_t count);

  std::array<TMove, kMaxInFlight> FMoves{};
  std::size_t FOldest = 0;
  std::size_t FCount = 0;
};

}  // namespace vcl
