// A record of what the region functions (Regions.h) were asked to do, for tests.
#pragma once

#include <vector>

#include "Types.h"

namespace vcl {

// The rectangles given to CreateRectRgn in order, and how often CombineRgn and DeleteObject
// were called, failed calls included.
struct TRegionCalls {
  std::vector<TRect> Created;
  int Combined = 0;
  int Deleted = 0;
};
// Starts recording into calls; null stops.
void RecordRegionCalls(TRegionCalls* calls);

}  // namespace vcl
