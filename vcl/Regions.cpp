// Region objects behind handles. A handle is the next value of a counter that never goes back,
// so a stale handle can only ever miss; the live objects sit in one map. The program is
// single-threaded, so plain globals do.
#include "Regions.h"

#include <cstdint>
#include <unordered_map>

namespace vcl {

namespace {

std::unordered_map<std::uintptr_t, TRegion> gRegions;
std::uintptr_t gLastHandle = 0;
TRegionCalls* gCalls = nullptr;

TRegion* Find(HRGN region) {
  auto it = gRegions.find(reinterpret_cast<std::uintptr_t>(region));
  return it == gRegions.end() ? nullptr : &it->second;
}

int Kind(const TRegion& region) {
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
  gRegions.emplace(handle, TRegion(rect));
  return reinterpret_cast<HRGN>(handle);
}

int CombineRgn(HRGN destination, HRGN source1, HRGN source2, int mode) {
  if (gCalls) ++gCalls->Combined;
  TRegion* dst = Find(destination);
  const TRegion* src1 = Find(source1);
  const TRegion* src2 = Find(source2);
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
  return gRegions.erase(reinterpret_cast<std::uintptr_t>(region)) == 1;
}

const TRegion* RegionOf(HRGN region) {
  return Find(region);
}

std::size_t LiveRegionCount() {
  return gRegions.size();
}

void RecordRegionCalls(TRegionCalls* calls) {
  gCalls = calls;
}

}  // namespace vcl
