#include "PositionTracker.h"

namespace vcl {

void TPositionTracker::DropOldest(std::size_t count) {
  FOldest = (FOldest + count) % kMaxInFlight;
  FCount -= count;
}

void TPositionTracker::Sent(TPoint position, unsigned long serial) {
  if (FCount == kMaxInFlight) DropOldest(1);
  InFlight(FCount) = {position, serial};
  ++FCount;
}

std::optional<TPoint> TPositionTracker::Report(TPoint position, unsigned long serial) {
  if (FCount == 0) return position;
  // Made before the server had seen any move in flight: older than what we already know.
  if (serial < InFlight(0).Serial) return std::nullopt;
  std::size_t answered = 1;  // unless it echoes one, the window manager answered the oldest
  for (std::size_t i = 0; i < FCount; ++i) {
    if (InFlight(i).Position == position) {
      answered = i + 1;
      break;
    }
  }
  DropOldest(answered);
  if (FCount == 0) return position;
  return std::nullopt;
}

std::optional<TPoint> TPositionTracker::Reset(TPoint position, unsigned long serial) {
  std::size_t done = 0;
  while (done < FCount && InFlight(done).Serial <= serial) ++done;
  DropOldest(done);
  if (FCount == 0) return position;
  return std::nullopt;
}

}  // namespace vcl
