// Regions as y-x banded rectangle lists.
//
// A general union is the classic band merge: sweep down through the tops and bottoms of both
// regions' bands, merge the spans of each stretch of rows, and coalesce each new band with the
// one above. Building a shape from a scan adds one-row rectangles in order, though, and a
// merge per rectangle would make that quadratic; Union(TRect) therefore appends such
// rectangles in place, which only ever touches the last band and the one above it.
#include "BandedRegion.h"

#include <algorithm>
#include <climits>

namespace vcl {

namespace {

using TRects = std::span<const TRect>;

bool SameSpans(TRects a, TRects b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const TRect& p, const TRect& q) {
    return p.Left == q.Left && p.Right == q.Right;
  });
}

// Walks a region band by band.
class TBandCursor {
 public:
  explicit TBandCursor(TRects rects) : FRects(rects) { FindEnd(); }

  bool Done() const { return FStart == FRects.size(); }
  int Top() const { return FRects[FStart].Top; }
  int Bottom() const { return FRects[FStart].Bottom; }
  TRects Band() const { return FRects.subspan(FStart, FEnd - FStart); }
  void Next() {
    FStart = FEnd;
    FindEnd();
  }

 private:
  void FindEnd() {
    FEnd = FStart;
    while (FEnd < FRects.size() && FRects[FEnd].Top == FRects[FStart].Top) ++FEnd;
  }

  TRects FRects;
  std::size_t FStart = 0;
  std::size_t FEnd = 0;
};

// Builds a banded list from bands given top to bottom, coalescing as it goes.
class TBandWriter {
 public:
  void Add(int top, int bottom, TRects a, TRects b) {
    const std::size_t start = FOut.size();
    auto ia = a.begin();
    auto ib = b.begin();
    while (ia != a.end() || ib != b.end()) {
      const bool takeA = ib == b.end() || (ia != a.end() && ia->Left < ib->Left);
      const TRect& next = takeA ? *ia++ : *ib++;
      if (FOut.size() > start && next.Left <= FOut.back().Right) {
        FOut.back().Right = std::max(FOut.back().Right, next.Right);
      } else {
        FOut.push_back({next.Left, top, next.Right, bottom});
      }
    }
    if (FOut.size() == start) return;
    const TRects band = TRects(FOut).subspan(start);
    if (FHasAbove && FOut[FAbove].Bottom == top &&
        SameSpans(TRects(FOut).subspan(FAbove, start - FAbove), band)) {
      for (std::size_t i = FAbove; i < start; ++i) FOut[i].Bottom = bottom;
      FOut.resize(start);
    } else {
      FAbove = start;
      FHasAbove = true;
    }
  }

  std::vector<TRect> Result() { return std::move(FOut); }

 private:
  std::vector<TRect> FOut;
  std::size_t FAbove = 0;
  bool FHasAbove = false;
};

std::vector<TRect> UnionBands(TRects a, TRects b) {
  TBandWriter out;
  TBandCursor ca(a);
  TBandCursor cb(b);
  int y = INT_MIN;
  while (!ca.Done() || !cb.Done()) {
    // A band may have been entered already by an earlier stretch: it then starts at y.
    const int topA = ca.Done() ? INT_MAX : std::max(ca.Top(), y);
    const int topB = cb.Done() ? INT_MAX : std::max(cb.Top(), y);
    const int top = std::min(topA, topB);
    const bool inA = topA == top;
    const bool inB = topB == top;
    int bottom = INT_MAX;
    if (!ca.Done()) bottom = std::min(bottom, inA ? ca.Bottom() : topA);
    if (!cb.Done()) bottom = std::min(bottom, inB ? cb.Bottom() : topB);
    out.Add(top, bottom, inA ? ca.Band() : TRects(), inB ? cb.Band() : TRects());
    if (inA && ca.Bottom() == bottom) ca.Next();
    if (inB && cb.Bottom() == bottom) cb.Next();
    y = bottom;
  }
  return out.Result();
}

}  // namespace

TBandedRegion::TBandedRegion(const TRect& rect) {
  if (!rect.IsEmpty()) FRects.push_back(rect);
}

void TBandedRegion::Union(const TRect& rect) {
  if (rect.IsEmpty()) return;
  if (FRects.empty()) {
    FRects.push_back(rect);
    FLastBand = 0;
    return;
  }
  TRect& last = FRects.back();
  if (rect.Top >= last.Bottom) {
    FLastBand = FRects.size();
    FRects.push_back(rect);
    CoalesceLastBand();
    return;
  }
  if (rect.Bottom == last.Bottom && rect.Top >= last.Top && rect.Left >= last.Left) {
    if (rect.Left <= last.Right && rect.Right <= last.Right) return;  // already covered
    if (rect.Top > last.Top) {
      // The last band holds several rows, coalesced earlier; only its bottom rows gain
      // pixels, so they become a band of their own.
      const std::size_t first = FLastBand;
      const std::size_t end = FRects.size();
      FRects.reserve(end + (end - first));
      for (std::size_t i = first; i < end; ++i) {
        TRect lower = FRects[i];
        lower.Top = rect.Top;
        FRects[i].Bottom = rect.Top;
        FRects.push_back(lower);
      }
      FLastBand = end;
    }
    TRect& tail = FRects.back();
    if (rect.Left <= tail.Right) {
      tail.Right = rect.Right;
    } else {
      FRects.push_back(rect);
    }
    CoalesceLastBand();
    return;
  }
  FRects = UnionBands(FRects, TRects(&rect, 1));
  FindLastBand();
}

void TBandedRegion::Union(const TBandedRegion& other) {
  if (&other == this || other.IsEmpty()) return;
  if (other.FRects.size() == 1) {
    Union(other.FRects.front());
    return;
  }
  if (FRects.empty()) {
    *this = other;
    return;
  }
  if (other.FRects.front().Top >= FRects.back().Bottom) {
    // Wholly below: only its first band can meet ours.
    const std::size_t offset = FRects.size();
    auto firstBandEnd = std::find_if(other.FRects.begin(), other.FRects.end(),
                                     [&](const TRect& r) { return r.Top != other.FRects[0].Top; });
    FLastBand = offset;
    FRects.insert(FRects.end(), other.FRects.begin(), firstBandEnd);
    CoalesceLastBand();
    if (firstBandEnd != other.FRects.end()) {
      const auto firstBandSize = static_cast<std::size_t>(firstBandEnd - other.FRects.begin());
      FLastBand = FRects.size() + (other.FLastBand - firstBandSize);
      FRects.insert(FRects.end(), firstBandEnd, other.FRects.end());
    }
    return;
  }
  FRects = UnionBands(FRects, other.FRects);
  FindLastBand();
}

// Called whenever the last band has changed; merges it into the band above when the two touch
// and hold the same spans. Only the last band can have changed, so the list is canonical again
// afterwards.
void TBandedRegion::CoalesceLastBand() {
  const std::size_t last = FLastBand;
  const std::size_t count = FRects.size() - last;
  if (last < count) return;
  const TRect& above = FRects[last - 1];
  if (above.Bottom != FRects[last].Top) return;
  // The band above has exactly count rectangles when its top starts count places up and not
  // earlier; checked in constant time, so a growing row pays for a comparison only once.
  const std::size_t prev = last - count;
  if (FRects[prev].Top != above.Top) return;
  if (prev > 0 && FRects[prev - 1].Top == above.Top) return;
  if (!SameSpans(TRects(FRects).subspan(prev, count), TRects(FRects).subspan(last))) return;
  const int bottom = FRects.back().Bottom;
  for (std::size_t i = prev; i < last; ++i) FRects[i].Bottom = bottom;
  FRects.resize(last);
  FLastBand = prev;
}

void TBandedRegion::FindLastBand() {
  FLastBand = FRects.size();
  while (FLastBand > 0 && FRects[FLastBand - 1].Top == FRects.back().Top) --FLastBand;
}

TRect TBandedRegion::Bounds() const {
  if (FRects.empty()) return {};
  TRect bounds{INT_MAX, FRects.front().Top, INT_MIN, FRects.back().Bottom};
  for (const TRect& r : FRects) {
    bounds.Left = std::min(bounds.Left, r.Left);
    bounds.Right = std::max(bounds.Right, r.Right);
  }
  return bounds;
}

bool TBandedRegion::Contains(int x, int y) const {
  // The band that holds row y is the last one whose top is at most y.
  auto bandEnd = std::upper_bound(FRects.begin(), FRects.end(), y,
                                  [](int row, const TRect& r) { return row < r.Top; });
  if (bandEnd == FRects.begin()) return false;
  const TRect& inBand = *(bandEnd - 1);
  if (y >= inBand.Bottom) return false;
  auto hit = std::upper_bound(FRects.begin(), bandEnd, inBand.Top, [&](int top, const TRect& r) {
    return top < r.Top || (top == r.Top && x < r.Left);
  });
  if (hit == FRects.begin()) return false;
  --hit;
  return hit->Top == inBand.Top && x < hit->Right;
}

}  // namespace vcl
