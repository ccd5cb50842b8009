#include "Win32Moves.h"

namespace vcl::win32 {

std::optional<unsigned long> TMoveLog::Made(TPoint to, TPaced paced) {
  FOrigin = to;
  std::optional<unsigned long> serial;
  if (FLater && paced == TPaced::Yes) serial = ++FSerial;
  FMoves[FNext] = {to, serial.value_or(0)};
  FNext = (FNext + 1) % kKept;
  if (FCount < kKept) ++FCount;
  return serial;
}

const TMoveLog::TMove* TMoveLog::Find(TPoint at) const {
  for (std::size_t i = 1; i <= FCount; ++i) {
    const TMove& move = FMoves[(FNext + kKept - i) % kKept];
    if (move.To == at) return &move;
  }
  return nullptr;
}

TMoveLog::TVerdict TMoveLog::Reported(TPoint at) {
  const TMove* move = Find(at);
  if (!move) {
    if (at == FOrigin) return {TReport::Drop, 0};
    // Someone else's move: the window manager's or the user's word, followed.
    FOrigin = at;
    return {TReport::News, FSerial};
  }
  // A place of ours repeated after the window had moved on: only a late answer does that.
  if (at != FOrigin) FLater = true;
  if (move->Serial == 0) return {TReport::Drop, 0};
  if (move->Serial > FAnswered) FAnswered = move->Serial;
  return {TReport::Echo, move->Serial};
}

TMoveLog::TVerdict TMoveLog::GiveUp() {
  FAnswered = FSerial;
  return {TReport::Echo, FSerial};
}

}  // namespace vcl::win32
