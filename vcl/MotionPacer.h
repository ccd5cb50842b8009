// Pacing the pointer's motions to the moves of the windows they drag.
//
// On the original platform a position write returns only once the window has moved, so the
// next motion cannot reach a handler before the last move has taken effect, and the motions
// that come meanwhile merge into one. A window system that only sends the request (X11) returns
// at once; were every motion handled as it comes, the requests would pile up in a window manager
// that answers slowly, and the window would trail the pointer further the longer a drag goes on.
// So once a form has sent a move, its next motion waits until the window manager (or, with none,
// the server) has reported the moves, or until kPatience after the last, in case it never does;
// newer motions replace the one held, and any other input lets it through first, so that
// handlers see events in the order they came. Position reports are no input: they pass a held
// motion, and one of them is the answer it waits for; a report that only echoes a move still on
// its way is dropped here (TPositionTracker). Where moves are done when Move returns, nothing is
// ever sent here, so nothing is held and no deadline is set.
//
// The loop asks the pacer once per event (Pass) and once when the queue is empty (Idle).
#pragma once

#include <chrono>
#include <optional>
#include <vector>

#include "PositionTracker.h"
#include "WindowSystem.h"

namespace vcl {

class TMotionPacer {
 public:
  // How long a window's next pointer motion may wait for the answer to its moves.
  static constexpr std::chrono::milliseconds kPatience{50};

  // Where the events go on: the application's dispatch.
  class TSink {
   public:
    // Hands the event to its form; false once the loop is to end, after which nothing more goes.
    virtual bool Dispatch(const TWindowEvent& event) = 0;

   protected:
    ~TSink() = default;
  };

  // A move of the window is on its way, sent at `now` as request `serial`.
  void Sent(HWND window, TPoint position, unsigned long serial, TTimePoint now);
  // Hands an event from the window system on to the sink, after the held motion when that must go
  // first; or holds a motion, or drops a position report that says nothing new.
  void Pass(TWindowEvent&& event, TTimePoint now, TSink& sink);
  // With no event queued: lets the held motion go if its wait is over; otherwise returns when
  // it will be.
  std::optional<TTimePoint> Idle(TTimePoint now, TSink& sink);
  // Forgets the held motion (the loop ends).
  void Clear() { FHeld.reset(); }

 private:
  struct TWindowMoves {
    HWND Window = 0;
    TPositionTracker Tracker;
    TTimePoint LastSent;
  };

  TWindowMoves* Find(HWND window);
  // Whether the window's moves are unanswered and the last is younger than kPatience.
  bool Awaits(HWND window, TTimePoint now);
  enum class TRelease { WhenDue, Now };
  bool Release(TRelease when, TTimePoint now, TSink& sink);
  // Whether a position report tells the form where its window stands, rather than echoing a
  // move still on its way; it then holds the position to take.
  bool IsNews(TWindowEvent& report);

  // One per window that has sent moves; a handful at most.
  std::vector<TWindowMoves> FWindows;
  // The newest motion for a window whose moves are unanswered.
  std::optional<TWindowEvent> FHeld;
};

}  // namespace vcl
