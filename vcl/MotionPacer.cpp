/*
 * Decides for each event whether it goes to the sink now, waits or is dropped, so that pointer
 * motions keep step with the window moves they cause. Sent records each move; Pass and Idle
 * consult that record through Awaits, and a held motion reaches the sink only through Release. A
 * false from Dispatch stops the call at once.
 */
#include "MotionPacer.h"

#include <algorithm>

namespace vcl {

TMotionPacer::TWindowMoves* TMotionPacer::Find(HWND window) {
  const auto it = std::find_if(FWindows.begin(), FWindows.end(),
                               [window](const TWindowMoves& w) { return w.Window == window; });
  return it == FWindows.end() ? nullptr : &*it;
}

void TMotionPacer::Sent(HWND window, TPoint position, unsigned long serial, TTimePoint now) {
  TWindowMoves* moves = Find(window);
  if (!moves) {
    moves = &FWindows.emplace_back();
    moves->Window = window;
  }
  moves->Tracker.Sent(position, serial);
  moves->LastSent = now;
}

bool TMotionPacer::Awaits(HWND window, TTimePoint now) {
  const TWindowMoves* moves = Find(window);
  // Each new move restarts the wait: one sent at 100 ms holds motions until 150 ms, unless
  // answered sooner.
  return moves && moves->Tracker.Unanswered() && now < moves->LastSent + kPatience;
}

void TMotionPacer::Pass(TWindowEvent&& event, TTimePoint now, TSink& sink) {
  switch (event.Kind) {
    case TWindowEventKind::MouseMove:
      if (FHeld && FHeld->Window != event.Window && !Release(TRelease::Now, now, sink)) return;
      // A newer motion replaces the held one even when the wait is over; Release then sends it if
      // due.
      if (FHeld || Awaits(event.Window, now)) {
        FHeld = std::move(event);
        Release(TRelease::WhenDue, now, sink);
        return;
      }
      break;
    case TWindowEventKind::Configure:
      // The report goes first, so the motion it frees meets the new position.
      if (IsNews(event) && !sink.Dispatch(event)) return;
      Release(TRelease::WhenDue, now, sink);
      return;
    case TWindowEventKind::Unmanaged:
      if (!Release(TRelease::Now, now, sink) || !IsNews(event)) return;
      break;
    case TWindowEventKind::Destroyed:
      if (!Release(TRelease::Now, now, sink)) return;
      std::erase_if(FWindows, [&event](const TWindowMoves& w) { return w.Window == event.Window; });
      break;
    default:
      if (!Release(TRelease::Now, now, sink)) return;
      break;
  }
  sink.Dispatch(event);
}

bool TMotionPacer::IsNews(TWindowEvent& report) {
  TWindowMoves* moves = Find(report.Window);
  if (!moves) return true;
  const std::optional<TPoint> position =
      report.Kind == TWindowEventKind::Unmanaged
          ? moves->Tracker.Reset(report.WindowPosition, report.Serial)
          : moves->Tracker.Report(report.WindowPosition, report.Serial);
  if (!position) return false;
  report.WindowPosition = *position;
  return true;
}

std::optional<TTimePoint> TMotionPacer::Idle(TTimePoint now, TSink& sink) {
  Release(TRelease::WhenDue, now, sink);
  if (!FHeld) return std::nullopt;
  // The entry exists: motions are held only for windows with recorded moves, and Destroyed
  // releases them before erasing it.
  return Find(FHeld->Window)->LastSent + kPatience;
}

bool TMotionPacer::Release(TRelease when, TTimePoint now, TSink& sink) {
  if (!FHeld) return true;
  // True means the loop may go on, not that something was sent.
  if (when == TRelease::WhenDue && Awaits(FHeld->Window, now)) return true;
  const TWindowEvent motion = std::move(*FHeld);
  // Emptied before the dispatch, so a nested call cannot send the same motion twice.
  FHeld.reset();
  return sink.Dispatch(motion);
}

}  // namespace vcl
