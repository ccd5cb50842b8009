#include "PositionTracker.h"

#include <algorithm>

namespace vcl {

void TPositionTracker::Sent(TPoint position, unsigned long serial) {
  if (FInFlight.size() == kMaxInFlight) FInFlight.pop_front();
  FInFlight.push_back({position, serial});
}

std::optional<TPoint> TPositionTracker::Report(TPoint position, unsigned long serial) {
  if (FInFlight.empty()) return position;
  // Made before the server had seen any move in flight: older than what we already know.
  if (serial < FInFlight.front().Serial) return std::nullopt;
  const auto echo = std::find_if(FInFlight.begin(), FInFlight.end(),
                                 [&](const TMove& m) { return m.Position == position; });
  if (echo != FInFlight.end()) {
    FInFlight.erase(FInFlight.begin(), echo + 1);
  } else {
    // The window manager answered the oldest move with a position of its own.
    FInFlight.pop_front();
  }
  if (FInFlight.empty()) return position;
  return std::nullopt;
}

}  // namespace vcl
