// Region objects behind handles. A window takes one as its outline with SetWindowRgn (Forms.h).
//
// A handle names a region until DeleteObject; handles are never reused, so a deleted or null
// handle is refused without touching any other region.
#pragma once

#include <cstddef>

#include "BandedRegion.h"

namespace vcl {

using HRGN = struct TRegionObject*;

inline constexpr int RGN_OR = 2;
// Results of CombineRgn.
inline constexpr int RGN_ERROR = 0;
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;
inline constexpr int COMPLEXREGION = 3;

HRGN CreateRectRgn(int left, int top, int right, int bottom);
int CombineRgn(HRGN destination, HRGN source1, HRGN source2, int mode);
bool DeleteObject(HRGN region);

// The region a handle names, or null.
const TBandedRegion* RegionOf(HRGN region);
// How many region objects are alive, so that tests can see that nothing leaks.
std::size_t LiveRegionCount();

}  // namespace vcl
