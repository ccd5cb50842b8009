// The paced pointer: a left-button drag along circles, one XTest motion every 1/rate seconds as a
// mouse that reports at that rate sends them, while a second connection reads the window's place
// every 4 ms. Each reading becomes a time lag: how long ago the pointer stood where the window
// now is (the window's place plus the grab point), 0 if it still stands there.
//
// The readings are matched against the motions afterwards. The program handles motions in order,
// so the motion a reading matches is never older than the one the reading before matched; the
// oldest such match is taken, which can only make a lag look longer. A window caught between
// the two writes of one move (its new left edge, its old top edge) stands where the pointer
// never was; such readings are counted apart and carry no lag.
#pragma once

#include <string>
#include <vector>

#include "harness/XClient.h"

namespace screen {

struct PacedDrag {
  int motions = 0;                  // the motions sent, one per change of the pointer's place
  std::vector<double> lags_ms;      // one per reading that matched a place of the pointer
  int readings = 0;                 // all readings of the window's place
  int between_writes = 0;           // readings of a window between its two writes
  int unmatched = 0;                // readings at a place the pointer never was otherwise
  double catch_up_ms = -1;          // from the last motion until the window stands where it must
  bool ends_under_pointer = false;  // the window ends at the pointer less the grab point
};

// Moves the pointer, whose left button `x` holds down over the window's pixel `grab` at `start`,
// along circles of 100 pixels at two turns a second that drift slowly to the right, at `rate`
// motions a second for `seconds`. `display` is the server to read the window's place from.
PacedDrag RunPacedDrag(const XClient& x, const std::string& display, Window window, Point grab,
                       Point start, double rate, double seconds);

}  // namespace screen
