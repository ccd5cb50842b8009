// Region objects behind handles. A handle is the next value of a counter that never goes back,
// so a stale handle can only ever miss. The live objects sit in a list ordered by handle, as
// new handles are always the largest; few are alive at a time, and a scan merges one at each
// step, so a search of a short list beats hashing. The objects themselves stay put, since
// RegionOf hands out pointers to them. The program is single-threaded, so plain globals do.
#include "Regions.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "RegionCalls.h"

namespace vcl {

namespace {

struct TLive {
  std::uintptr_t Handle;
  std::unique_ptr<TBandedRegion> Region;
};

std::vector<TLive> gRegions;
std::uintptr_t gLastHandle = 0;
TRegionCalls* gCalls = nullptr;

std::vector<TLive>::iterator Lookup(HRGN region) {
  const auto handle = reinterpret_cast<std::uintptr_t>(region);
  auto it = std::lower_bound(gRegions.begin(), gRegions.end(), handle,
                             [](const TLive& live, std::uintptr_t h) { return live.Handle < h; });
  return it != gRegions.end() && it->Handle == handle ? it : gRegions.end();
}

TBandedRegion* Find(HRGN region) {
  auto it = Lookup(region);
  return it == gRegions.end() ? nullptr : it->Region.get();
}

int Kind(const TBandedRegion& region) {
  switch (region.Rects().size()) {
    case 0:
      return NULLREGION;
    case 1:
      return SIMPLEREGION;
    default:
      return COMPLEXREGION;
  }
}

}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  const TRect rect{left, top, right, bottom};
  if (gCalls) gCalls->Created.push_back(rect);
  const std::uintptr_t handle = ++gLastHandle;
  gRegions.push_back({handle, std::make_unique<TBandedRegion>(rect)});
  // A handle is a number that is only ever compared, never followed.
  return reinterpret_cast<HRGN>(handle);  // NOLINT(performance-no-int-to-ptr)
}

int CombineRgn(HRGN destination, HRGN source1, HRGN source2, int mode) {
  if (gCalls) ++gCalls->Combined;
  TBandedRegion* dst = Find(destination);
  const TBandedRegion* src1 = Find(source1);
  const TBandedRegion* src2 = Find(source2);
  if (!dst || !src1 || !src2 || mode != RGN_OR) return RGN_ERROR;
  if (dst == src1) {
    dst->Union(*src2);
  } else if (dst == src2) {
    dst->Union(*src1);
  } else {
    *dst = *src1;
    dst->Union(*src2);
  }
  return Kind(*dst);
}

bool DeleteObject(HRGN region) {
  if (gCalls) ++gCalls->Deleted;
  auto it = Lookup(region);
  if (it == gRegions.end()) return false;
  gRegions.erase(it);
  return true;
}

const TBandedRegion* RegionOf(HRGN region) {
  return Find(region);
}

std::size_t LiveRegionCount() {
  return gRegions.size();
}

void RecordRegionCalls(TRegionCalls* calls) {
  gCalls = calls;
}

}  // namespace vcl
