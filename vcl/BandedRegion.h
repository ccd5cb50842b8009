// A set of pixels kept as y-x banded rectangles.
//
// The rectangles are sorted by top, then left, never overlap, and a band (the rectangles that
// share one top and bottom) never touches the next band with the same spans: such bands are
// coalesced into one. Equal pixel sets therefore have equal rectangle lists.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "Types.h"

namespace vcl {

class TBandedRegion {
 public:
  TBandedRegion() = default;
  explicit TBandedRegion(const TRect& rect);

  // Adds the pixels of a rectangle. A rectangle below everything already held, or on the
  // last row band and right of it (the order of a row-by-row scan), costs amortised O(1).
  void Union(const TRect& rect);
  void Union(const TBandedRegion& other);

  std::span<const TRect> Rects() const { return FRects; }
  bool IsEmpty() const { return FRects.empty(); }
  TRect Bounds() const;
  bool Contains(int x, int y) const;

  friend bool operator==(const TBandedRegion& a, const TBandedRegion& b) {
    return a.FRects == b.FRects;
  }

 private:
  void CoalesceLastBand();
  void FindLastBand();

  std::vector<TRect> FRects;
  std::size_t FLastBand = 0;  // index of the last band's first rectangle
};

}  // namespace vcl
