// The places the program put a window lately, and what a later report of its position means.
//
// On Windows a move is done when SetWindowPos returns, and the position change it causes comes
// inside that call: the class library need not wait for anything, and echoes are only dropped.
// Under Wine on an X desktop a window manager answers each move in its own time, as position
// changes outside our calls that repeat places we set, in order; were every pointer motion
// handled meanwhile, the moves would pile up in the window manager and the window trail the
// pointer by seconds. There (known from the start, or learnt from the first late echo) each move
// gets a serial number, and each echo is reported with the number of the move it repeats, for
// the class library to pace motions by (MotionPacer.h). Wine reports no change to a place it
// already believes, so the answer to the newest move is often never seen: the backend gives up
// on it soon (GiveUp).
#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "vcl/Types.h"

namespace vcl::win32 {

class TMoveLog {
 public:
  // The window was made at `origin`, a place of ours as any other; `later`: moves are known to
  // be answered later from the start.
  explicit TMoveLog(TPoint origin = {}, bool later = false) : FLater(later) {
    Made(origin, TPaced::No);
  }

  enum class TPaced { No, Yes };
  // A move of ours to `to` is done. Paced: the class library's own move, which is given a serial
  // once moves are answered later (and then returned); not paced: one the backend makes itself.
  std::optional<unsigned long> Made(TPoint to, TPaced paced);

  enum class TReport { Drop, Echo, News };
  struct TVerdict {
    TReport Kind = TReport::Drop;
    unsigned long Serial = 0;  // Echo: the move repeated; News: the newest move
  };
  // The window was found at `at` outside our own calls.
  TVerdict Reported(TPoint at);

  // Where the window stands as far as the program knows: where it last put it, or where
  // something else moved it since.
  TPoint Origin() const { return FOrigin; }
  bool AnsweredLater() const { return FLater; }
  // Whether a numbered move has had no echo yet.
  bool Awaiting() const { return FAnswered < FSerial; }
  // Takes every numbered move as answered: Wine reports no change to a place it already
  // believes, so the echo of a window manager that has caught up is never seen. The answer to
  // report, at the origin.
  TVerdict GiveUp();

 private:
  struct TMove {
    TPoint To;
    unsigned long Serial = 0;  // 0: not paced, or made before moves were known to be answered later
  };
  // Wine under a reparenting window manager reports places up to some hundred moves old.
  static constexpr std::size_t kKept = 256;
  // The newest kept move to `at`, if any.
  const TMove* Find(TPoint at) const;

  std::array<TMove, kKept> FMoves{};
  std::size_t FNext = 0;
  std::size_t FCount = 0;
  unsigned long FSerial = 0;    // of the newest paced move
  unsigned long FAnswered = 0;  // of the newest paced move echoed
  TPoint FOrigin;
  bool FLater = false;
};

}  // namespace vcl::win32
