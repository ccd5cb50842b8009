// Region algebra against a plain pixel set, and the handle functions around it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <vector>

#include "PrintTo.h"
#include "vcl/BandedRegion.h"
#include "vcl/RegionCalls.h"
#include "vcl/Regions.h"

namespace {

using vcl::TBandedRegion;
using vcl::TRect;
using TRects = std::vector<TRect>;

// The reference: a pixel set on a small grid whose origin is (0, 0).
struct TGrid {
  int W;
  int H;
  // Declared after W and H because its initialiser reads them, and members are initialised in
  // order of declaration. TGrid{20, 14} starts with 280 pixels, all off.
  std::vector<bool> Px = std::vector<bool>(static_cast<std::size_t>(W * H));

  // Anything outside the grid is off, so callers may probe beyond the edges. The range tests come
  // first and keep the index from being formed for such points.
  bool At(int x, int y) const {
    return x >= 0 && y >= 0 && x < W && y < H && Px[static_cast<std::size_t>(y * W + x)];
  }
  // Clips the rectangle to the grid. One with Right <= Left or Bottom <= Top sets nothing, which
  // matches how a union treats an empty rectangle.
  void Fill(const TRect& r) {
    for (int y = std::max(r.Top, 0); y < std::min(r.Bottom, H); ++y)
      for (int x = std::max(r.Left, 0); x < std::min(r.Right, W); ++x)
        Px[static_cast<std::size_t>(y * W + x)] = true;
  }
};

// The one banded list of a pixel set, built straight from its rows: maximal runs per row, and
// consecutive rows with the same runs as one band.
TRects CanonicalRects(const TGrid& g) {
  // Finds the maximal runs of one row as half-open pairs. The inner loop stops on a pixel that is
  // off, or at the edge, so the outer ++x skips nothing that matters: "##.#" gives (0, 2) and (3,
  // 4).
  auto runs = [&](int y) {
    std::vector<std::pair<int, int>> out;
    for (int x = 0; x < g.W; ++x) {
      if (!g.At(x, y)) continue;
      const int start = x;
      while (x < g.W && g.At(x, y)) ++x;
      out.emplace_back(start, x);
    }
    return out;
  };
  TRects rects;
  // There is no step in the loop header because y jumps to the bottom of each band. Blank rows
  // form a band too, but one without runs, so it adds no rectangles and still separates the bands
  // around it.
  for (int y = 0; y < g.H;) {
    const auto band = runs(y);
    int bottom = y + 1;
    while (bottom < g.H && runs(bottom) == band) ++bottom;
    for (auto [l, r] : band) rects.push_back({l, y, r, bottom});
    y = bottom;
  }
  return rects;
}

// Copies the rectangles into a vector so that they can be compared with, and printed like, the
// expected lists.
TRects RectsOf(const TBandedRegion& region) {
  return {region.Rects().begin(), region.Rects().end()};
}

// Equal lists prove equal pixels only if the region is canonical, so Contains is checked too.
void ExpectRegionIs(const TBandedRegion& region, const TGrid& g) {
  EXPECT_EQ(RectsOf(region), CanonicalRects(g));
  // The loops go one pixel past the grid on every side, which catches a region that spills over an
  // edge. The assertion leaves this helper at the first wrong pixel, so one fault does not produce
  // hundreds of messages.
  for (int y = -1; y <= g.H; ++y)
    for (int x = -1; x <= g.W; ++x) ASSERT_EQ(region.Contains(x, y), g.At(x, y)) << x << "," << y;
}

// Adds the rectangles one at a time in the given order, starting from an empty region. The order
// matters to the tests, as it decides whether a rectangle lands below, beside or above what is
// already there.
TBandedRegion UnionOf(const TRects& rects) {
  TBandedRegion region;
  for (const TRect& r : rects) region.Union(r);
  return region;
}

// Expected is the banded list: sorted by top and then left, with rectangles of one band sharing
// Top and Bottom, and neighbouring bands with equal spans joined.
struct TUnionCase {
  const char* Name;
  TRects Added;
  TRects Expected;
};

// Bands are cut wherever the set of spans changes. For {0, 0, 4, 4} with {2, 2, 6, 6} the cuts
// fall at 2 and 4: rows 0 and 1 span 0 to 4, rows 2 and 3 span 0 to 6, and rows 4 and 5 span 2 to
// 6.
TEST(RegionUnion, KnownCases) {
  // clang-format off
  const TUnionCase cases[] = {
      {"empty rects are ignored",                               {{3, 3, 3, 5}, {2, 2, 5, 2}, {5, 1, 4, 3}},                             {}},
      {"one rect",                                              {{1, 2, 4, 5}},                                                         {{1, 2, 4, 5}}},
      {"rows with equal spans coalesce",                        {{0, 0, 4, 1}, {0, 1, 4, 2}, {0, 2, 4, 3}},                             {{0, 0, 4, 3}}},
      {"rows of two spans coalesce",                            {{0, 0, 2, 1}, {3, 0, 5, 1}, {0, 1, 2, 2}, {3, 1, 5, 2}},               {{0, 0, 2, 2}, {3, 0, 5, 2}}},
      {"a row between keeps bands apart",                       {{0, 0, 4, 1}, {0, 2, 4, 3}},                                           {{0, 0, 4, 1}, {0, 2, 4, 3}}},
      {"a coalesced band splits when its last row gains a run", {{0, 0, 2, 1}, {0, 1, 2, 2}, {4, 1, 5, 2}},                             {{0, 0, 2, 1}, {0, 1, 2, 2}, {4, 1, 5, 2}}},
      {"a coalesced band splits when its last run widens",      {{0, 0, 2, 1}, {0, 1, 2, 2}, {2, 1, 3, 2}},                             {{0, 0, 2, 1}, {0, 1, 3, 2}}},
      {"a row that matches the one above only at first",        {{0, 0, 2, 1}, {4, 0, 6, 1}, {0, 1, 2, 2}, {4, 1, 7, 2}},               {{0, 0, 2, 1}, {4, 0, 6, 1}, {0, 1, 2, 2}, {4, 1, 7, 2}}},
      {"a row that grows into the spans above coalesces",       {{0, 0, 2, 1}, {4, 0, 6, 1}, {0, 1, 2, 2}, {4, 1, 5, 2}, {5, 1, 6, 2}}, {{0, 0, 2, 2}, {4, 0, 6, 2}}},
      {"a row that matches the two bands above taken together", {{0, 0, 2, 1}, {5, 1, 7, 2}, {0, 2, 2, 3}, {5, 2, 7, 3}},               {{0, 0, 2, 1}, {5, 1, 7, 2}, {0, 2, 2, 3}, {5, 2, 7, 3}}},
      {"touching rects in a row merge",                         {{0, 0, 2, 1}, {2, 0, 4, 1}},                                           {{0, 0, 4, 1}}},
      {"overlapping rects",                                     {{0, 0, 4, 4}, {2, 2, 6, 6}},                                           {{0, 0, 4, 2}, {0, 2, 6, 4}, {2, 4, 6, 6}}},
      {"a rect inside another adds nothing",                    {{0, 0, 6, 6}, {1, 1, 3, 3}},                                           {{0, 0, 6, 6}}},
      {"a covered row of a coalesced band adds nothing",        {{0, 0, 4, 3}, {1, 2, 3, 3}},                                           {{0, 0, 4, 3}}},
      {"a rect above everything",                               {{0, 5, 3, 6}, {0, 0, 3, 1}},                                           {{0, 0, 3, 1}, {0, 5, 3, 6}}},
      {"a rect left of the last row's runs",                    {{4, 0, 6, 1}, {0, 0, 2, 1}},                                           {{0, 0, 2, 1}, {4, 0, 6, 1}}},
      {"a rect that bridges two bands",                         {{0, 0, 2, 1}, {0, 2, 2, 3}, {0, 1, 2, 2}},                             {{0, 0, 2, 3}}},
      {"a rect beside the bottom row of a tall rect",           {{0, 0, 2, 3}, {4, 2, 6, 3}},                                           {{0, 0, 2, 2}, {0, 2, 2, 3}, {4, 2, 6, 3}}},
      {"a tall rect reaching up beside the last band",          {{0, 0, 2, 1}, {0, 1, 2, 2}, {3, 0, 4, 2}},                             {{0, 0, 2, 2}, {3, 0, 4, 2}}},
      {"a rect that spans the last band and more",              {{2, 1, 3, 2}, {1, 0, 4, 2}},                                           {{1, 0, 4, 2}}},
      {"negative coordinates",                                  {{-3, -2, -1, 0}, {-1, -2, 1, 0}},                                      {{-3, -2, 1, 0}}},
  };
  // clang-format on
  for (const TUnionCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(RectsOf(UnionOf(c.Added)), c.Expected);
    // The same pixels must give the same list whatever the order of adding. Reversing a list
    // written from top to bottom also makes rectangles arrive above those already in the region.
    const TRects reversed(c.Added.rbegin(), c.Added.rend());
    EXPECT_EQ(RectsOf(UnionOf(reversed)), c.Expected);
  }
}

TEST(RegionUnion, RandomRectsInAnyOrderGiveThePixelSet) {
  // A fixed seed repeats the same trials on each run with the same standard library, so the trial
  // number in a failure message is enough to reproduce it.
  std::mt19937 rng(20240531);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int trial = 0; trial < 300; ++trial) {
    SCOPED_TRACE(trial);
    TGrid grid{20, 14};
    TRects rects;
    const int n = pick(0, 12);
    for (int i = 0; i < n; ++i) {
      // Both ends of pick are inclusive, so a width or height of 0 occurs and feeds in empty
      // rectangles. The far edges are clipped to the grid: l = 17 with a width of 8 ends at 20,
      // not 25.
      const int l = pick(0, 19), t = pick(0, 13);
      rects.push_back({l, t, std::min(l + pick(0, 8), 20), std::min(t + pick(0, 6), 14)});
      grid.Fill(rects.back());
    }
    ExpectRegionIs(UnionOf(rects), grid);

    std::shuffle(rects.begin(), rects.end(), rng);
    const TBandedRegion shuffled = UnionOf(rects);
    ExpectRegionIs(shuffled, grid);

    // The same pixels as the union of two regions, made of either half of the rects.
    const auto half = rects.begin() + static_cast<std::ptrdiff_t>(rects.size() / 2);
    // With no rects or just one, the first half is empty, so this also covers joining a region to
    // an empty one.
    TBandedRegion first = UnionOf(TRects(rects.begin(), half));
    first.Union(UnionOf(TRects(half, rects.end())));
    EXPECT_EQ(first, shuffled);
  }
}

// Pixel rows that often repeat or nearly repeat the row above, so that bands coalesce and
// coalesced bands split again.
TGrid RandomRows(std::mt19937& rng, int w, int h) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  TGrid g{w, h};
  for (int y = 0; y < h; ++y) {
    // Kinds 0 to 2 copy the row above, 3 copies and widens it, 4 leaves the row blank, and 5 keeps
    // the random pixels, about a third of them on. The top row has nothing to copy, so there every
    // kind but 4 is random.
    const int kind = pick(0, 5);
    for (int x = 0; x < w; ++x) {
      bool on = pick(0, 2) == 0;
      if (y > 0 && kind <= 2) on = g.At(x, y - 1);  // a copy of the row above
      // The limit is drawn anew for each pixel that is off above, so the growth can be ragged.
      // Only the last three columns can gain pixels: with w = 10, those from x = 7 on.
      if (y > 0 && kind == 3) on = g.At(x, y - 1) || x >= w - pick(0, 3);  // it, grown on the right
      if (kind == 4) on = false;
      g.Px[static_cast<std::size_t>(y * w + x)] = on;
    }
  }
  return g;
}

// The runs of each row, top to bottom and left to right, as a scan finds them; some runs come
// as two touching pieces.
TRects ScanRuns(const TGrid& g, std::mt19937& rng) {
  TRects runs;
  for (int y = 0; y < g.H; ++y) {
    for (int x = 0; x < g.W; ++x) {
      if (!g.At(x, y)) continue;
      const int start = x;
      while (x < g.W && g.At(x, y)) ++x;
      // The cut may fall on either end of the run, which would leave an empty piece, so only inner
      // cuts count, and of those about one in four is used. A run from 2 to 6 cut at 4 becomes the
      // pieces 2 to 4 and 4 to 6, which the region has to join again.
      const int cut = std::uniform_int_distribution<int>(start, x)(rng);
      if (cut > start && cut < x && rng() % 4 == 0) {
        runs.push_back({start, y, cut, y + 1});
        runs.push_back({cut, y, x, y + 1});
      } else {
        runs.push_back({start, y, x, y + 1});
      }
    }
  }
  return runs;
}

TEST(RegionUnion, ScanOrderRunsGiveThePixelSet) {
  std::mt19937 rng(7);
  for (int trial = 0; trial < 300; ++trial) {
    SCOPED_TRACE(trial);
    // Widths cycle through 1 to 17 and heights through 1 to 13. As 17 and 13 have no common
    // factor, all 221 sizes come up within the 300 trials, single rows and single columns
    // included.
    const TGrid grid = RandomRows(rng, 1 + trial % 17, 1 + trial % 13);
    TRects runs = ScanRuns(grid, rng);
    const TBandedRegion scanned = UnionOf(runs);
    ExpectRegionIs(scanned, grid);

    // Upper rows and lower rows built apart, then joined.
    const int split = grid.H / 2;
    TBandedRegion upper;
    TBandedRegion lower;
    // Each run is one row high, so none straddles the split. A grid of one row has split 0, which
    // leaves upper empty and sends everything to lower.
    for (const TRect& r : runs) (r.Top < split ? upper : lower).Union(r);
    // When the rows on both sides of the split have the same runs, the join has to coalesce them,
    // or the list differs from the scanned one.
    upper.Union(lower);
    EXPECT_EQ(upper, scanned);

    std::shuffle(runs.begin(), runs.end(), rng);
    EXPECT_EQ(UnionOf(runs), scanned);
  }
}

// The join brings row 2 under a band with the same span, giving {0, 0, 2, 3}. Row 4 then has the
// span 0 to 5 but lacks the 6 to 7 of row 3, so the two stay apart until the last union adds it;
// only then do they become one band from 3 to 5.
TEST(RegionUnion, AppendingAfterJoiningARegionBelowKeepsCoalescing) {
  TBandedRegion region(TRect{0, 0, 2, 2});
  region.Union(UnionOf({{0, 2, 2, 3}, {0, 3, 5, 4}, {6, 3, 7, 4}, {0, 4, 5, 5}}));
  EXPECT_EQ(RectsOf(region), (TRects{{0, 0, 2, 3}, {0, 3, 5, 4}, {6, 3, 7, 4}, {0, 4, 5, 5}}));
  region.Union(TRect{6, 4, 7, 5});
  EXPECT_EQ(RectsOf(region), (TRects{{0, 0, 2, 3}, {0, 3, 5, 5}, {6, 3, 7, 5}}));
}

TEST(Region, BoundsAndContains) {
  const TBandedRegion empty;
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(empty.Bounds(), TRect{});
  EXPECT_FALSE(empty.Contains(0, 0));

  // A frame around a hole, whose bottom bar sticks out one pixel to the left. Its bounds therefore
  // take Left from the last rectangle and Top from the first, so looking at the first rectangle
  // alone is not enough.
  const TBandedRegion ring = UnionOf({{2, 1, 8, 2}, {2, 2, 3, 5}, {7, 2, 8, 5}, {1, 5, 8, 6}});
  EXPECT_FALSE(ring.IsEmpty());
  EXPECT_EQ(ring.Bounds(), (TRect{1, 1, 8, 6}));
  enum class Pixel { In, Out };
  using enum Pixel;
  // The probes sit on both sides of the edges: (7, 1) is in and (8, 1) out, as Right is exclusive.
  // (5, 3) lies in the hole, and (1, 1) is within the bounds but beside the top bar.
  struct {
    int X, Y;
    Pixel Is;
  } const probes[] = {
      // clang-format off
      {2, 1, In},  {7, 1, In},  {8, 1, Out}, {1, 1, Out},
      {2, 0, Out}, {5, 3, Out}, {2, 4, In},  {7, 4, In},
      {1, 5, In},  {1, 6, Out}, {3, 3, Out}, {6, 3, Out},
      // clang-format on
  };
  for (const auto& p : probes) EXPECT_EQ(ring.Contains(p.X, p.Y), p.Is == In) << p.X << "," << p.Y;
}

// --- Handles

using vcl::CombineRgn;
using vcl::CreateRectRgn;
using vcl::DeleteObject;
using vcl::HRGN;
using vcl::LiveRegionCount;
using vcl::RegionOf;

// A handle that names no region gives an empty list, the same as an empty region, so tests that
// need to tell them apart also look at RegionOf.
TRects RectsOf(HRGN h) {
  const TBandedRegion* region = RegionOf(h);
  return region ? RectsOf(*region) : TRects{};
}

TEST(RegionHandles, CreateAndDelete) {
  const std::size_t before = LiveRegionCount();
  HRGN a = CreateRectRgn(1, 2, 5, 3);
  // Left is greater than Right here. The corners are not swapped: the call still returns a handle
  // of its own, and its region is empty.
  HRGN empty = CreateRectRgn(4, 4, 2, 6);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(empty, nullptr);
  EXPECT_NE(a, empty);
  EXPECT_EQ(LiveRegionCount(), before + 2);
  EXPECT_EQ(RectsOf(a), (TRects{{1, 2, 5, 3}}));
  ASSERT_NE(RegionOf(empty), nullptr);
  EXPECT_TRUE(RegionOf(empty)->IsEmpty());

  EXPECT_TRUE(DeleteObject(a));
  EXPECT_EQ(RegionOf(a), nullptr);
  // Deleting a second time reports failure and must not touch the other region, which the next
  // checks confirm is still there and still empty.
  EXPECT_FALSE(DeleteObject(a));
  EXPECT_FALSE(DeleteObject(nullptr));
  EXPECT_EQ(RectsOf(empty), TRects{});
  EXPECT_NE(RegionOf(empty), nullptr);
  EXPECT_TRUE(DeleteObject(empty));
  EXPECT_EQ(LiveRegionCount(), before);
}

// The returned kind describes the combined region, not the sources: no rectangle is NULLREGION,
// one is SIMPLEREGION and more are COMPLEXREGION. Two sources that touch along a full edge
// therefore count as simple.
TEST(RegionHandles, CombineGivesTheKindOfResult) {
  struct {
    const char* Name;
    TRect A, B;
    int Kind;
    TRects Result;
  } const cases[] = {
      {"both empty", {0, 0, 0, 0}, {3, 3, 1, 1}, vcl::NULLREGION, {}},
      {"one empty", {0, 0, 0, 0}, {1, 1, 3, 2}, vcl::SIMPLEREGION, {{1, 1, 3, 2}}},
      {"touching into one rect", {0, 0, 2, 1}, {0, 1, 2, 3}, vcl::SIMPLEREGION, {{0, 0, 2, 3}}},
      {"apart", {0, 0, 2, 1}, {3, 0, 4, 1}, vcl::COMPLEXREGION, {{0, 0, 2, 1}, {3, 0, 4, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    HRGN a = CreateRectRgn(c.A.Left, c.A.Top, c.A.Right, c.A.Bottom);
    HRGN b = CreateRectRgn(c.B.Left, c.B.Top, c.B.Right, c.B.Bottom);
    EXPECT_EQ(CombineRgn(a, a, b, vcl::RGN_OR), c.Kind);
    EXPECT_EQ(RectsOf(a), c.Result);
    // The second source must come out unchanged. It is compared with a region built directly from
    // the same rectangle, because {3, 3, 1, 1} yields an empty list rather than itself.
    EXPECT_EQ(RectsOf(b), RectsOf(TBandedRegion(c.B)));
    DeleteObject(a);
    DeleteObject(b);
  }
}

TEST(RegionHandles, CombineIntoAThirdRegionReplacesIt) {
  HRGN a = CreateRectRgn(0, 0, 2, 1);
  HRGN b = CreateRectRgn(3, 0, 4, 1);
  // Starts out with pixels that neither source has, so anything left of the old content would show
  // up in the result.
  HRGN dst = CreateRectRgn(0, 5, 9, 9);
  EXPECT_EQ(CombineRgn(dst, a, b, vcl::RGN_OR), vcl::COMPLEXREGION);
  EXPECT_EQ(RectsOf(dst), (TRects{{0, 0, 2, 1}, {3, 0, 4, 1}}));
  EXPECT_EQ(RectsOf(a), (TRects{{0, 0, 2, 1}}));
  EXPECT_EQ(RectsOf(b), (TRects{{3, 0, 4, 1}}));
  // The destination may also be the second source, or all three the same region.
  EXPECT_EQ(CombineRgn(b, a, b, vcl::RGN_OR), vcl::COMPLEXREGION);
  // b now holds the union of a and its own former content, which is what dst received above. The
  // sources are checked before this point because these calls overwrite them.
  EXPECT_EQ(RectsOf(b), RectsOf(dst));
  EXPECT_EQ(CombineRgn(a, a, a, vcl::RGN_OR), vcl::SIMPLEREGION);
  EXPECT_EQ(RectsOf(a), (TRects{{0, 0, 2, 1}}));
  for (HRGN h : {a, b, dst}) DeleteObject(h);
}

TEST(RegionHandles, BadHandleOrModeTouchesNothing) {
  HRGN gone = CreateRectRgn(0, 0, 1, 1);
  DeleteObject(gone);
  // A handle value with every bit set, standing for one that no call in this test returned, as
  // opposed to gone, which did name a region once.
  HRGN never = reinterpret_cast<HRGN>(~std::uintptr_t{0});
  HRGN a = CreateRectRgn(0, 0, 2, 2);
  HRGN b = CreateRectRgn(5, 0, 6, 2);
  const std::size_t live = LiveRegionCount();
  // Each case spoils one argument and keeps the others usable, so the error can only come from
  // that one. In most of them the destination is a live region, which must keep its rectangles
  // after the failed call.
  struct {
    const char* Name;
    HRGN Dst, Src1, Src2;
    int Mode;
  } const cases[] = {
      {"null destination", nullptr, a, b, vcl::RGN_OR},
      {"null first source", a, nullptr, b, vcl::RGN_OR},
      {"null second source", a, a, nullptr, vcl::RGN_OR},
      {"deleted destination", gone, a, b, vcl::RGN_OR},
      {"deleted first source", a, gone, b, vcl::RGN_OR},
      {"deleted second source", a, a, gone, vcl::RGN_OR},
      {"unknown handle", a, a, never, vcl::RGN_OR},
      {"another mode", a, a, b, 1},
      {"mode out of range", a, a, b, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(CombineRgn(c.Dst, c.Src1, c.Src2, c.Mode), vcl::RGN_ERROR);
    EXPECT_EQ(RectsOf(a), (TRects{{0, 0, 2, 2}}));
    EXPECT_EQ(RectsOf(b), (TRects{{5, 0, 6, 2}}));
    EXPECT_EQ(RegionOf(gone), nullptr);
    EXPECT_EQ(LiveRegionCount(), live);
  }
  EXPECT_FALSE(DeleteObject(gone));
  EXPECT_FALSE(DeleteObject(never));
  EXPECT_EQ(LiveRegionCount(), live);
  EXPECT_EQ(RectsOf(a), (TRects{{0, 0, 2, 2}}));
  DeleteObject(a);
  DeleteObject(b);
}

TEST(RegionHandles, DeletedHandleNeverNamesALaterRegion) {
  HRGN old = CreateRectRgn(0, 0, 1, 1);
  DeleteObject(old);
  std::vector<HRGN> later;
  // Creating many regions right after the deletion gives a scheme that reuses freed handles ample
  // chance to hand out the old value again. If it did, a stale handle would reach, or delete,
  // somebody else's region.
  for (int i = 0; i < 100; ++i) later.push_back(CreateRectRgn(i, 0, i + 1, 1));
  EXPECT_EQ(std::count(later.begin(), later.end(), old), 0);
  EXPECT_EQ(RegionOf(old), nullptr);
  EXPECT_FALSE(DeleteObject(old));
  for (HRGN h : later) EXPECT_TRUE(DeleteObject(h));
}

TEST(RegionHandles, RecorderSeesEveryCall) {
  vcl::TRegionCalls calls;
  vcl::RecordRegionCalls(&calls);
  HRGN a = CreateRectRgn(1, 0, 3, 1);
  HRGN b = CreateRectRgn(5, 5, 4, 6);
  CombineRgn(a, a, b, vcl::RGN_OR);
  CombineRgn(a, a, nullptr, vcl::RGN_OR);
  DeleteObject(b);
  DeleteObject(b);
  // Detached before the last calls, so that these are left out of the counts, and before calls
  // goes out of scope, since the recorder writes through its address.
  vcl::RecordRegionCalls(nullptr);
  DeleteObject(a);
  HRGN unrecorded = CreateRectRgn(0, 0, 1, 1);
  DeleteObject(unrecorded);
  // Rectangles are recorded as passed, even the inverted one whose region is empty. Failed calls
  // count as well: the merge with a null source makes two combinations, and the second deletion of
  // b makes two deletions.
  EXPECT_EQ(calls.Created, (TRects{{1, 0, 3, 1}, {5, 5, 4, 6}}));
  EXPECT_EQ(calls.Combined, 2);
  EXPECT_EQ(calls.Deleted, 2);
}

}  // namespace
