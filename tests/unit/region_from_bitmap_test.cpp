// The window's outline from a picture: the rectangles created, one per run in scan order, and
// the region they make, on small pictures for each edge case and on the built-in picture.
#include <gtest/gtest.h>

#include <ostream>
#include <string_view>
#include <vector>

#include "PrintTo.h"
#include "Unit1.h"
#include "vcl/Graphics.h"
#include "vcl/RegionCalls.h"
#include "vcl/Regions.h"
#include "vcl/Resources.h"

namespace {

using vcl::HRGN;
using vcl::TBitmap;
using vcl::TColor;
using vcl::TRect;
using TRects = std::vector<TRect>;

// Each of r, g and b differs from white in one channel by one, so a key comparison that skips a
// channel or allows some tolerance fails the case that uses them. An unknown character marks the
// test as failed but still yields white, so painting carries on.
TColor ColorOf(char c) {
  switch (c) {
    case '.':
      return vcl::clWhite;
    case '#':
      return vcl::clBlack;
    case 'x':
      return vcl::clMaroon;
    case 'r':  // one step off white in each of red, green and blue
      return vcl::RGB(254, 255, 255);
    case 'g':
      return vcl::RGB(255, 254, 255);
    case 'b':
      return vcl::RGB(255, 255, 254);
    default:
      ADD_FAILURE() << "no colour for '" << c << "'";
      return vcl::clWhite;
  }
}

// Rectangles are half-open: Right and Bottom lie just outside. Created and Region differ where
// equal runs in neighbouring rows join: the one-column picture creates {0, 1, 1, 2} and {0, 2, 1,
// 3}, and its region is the single {0, 1, 1, 3}.
struct TCase {
  const char* Name;
  std::vector<std::string_view> Rows;  // one character per pixel, top row first
  TRects Created;                      // the rectangles created, in order
  TRects Region;                       // the resulting region
  int Width = 0;                       // only for a picture without rows
};

// The first row sets the width for all rows, so no row may be shorter than it: the loop indexes
// each one without a check. Three empty strings give a 0 by 3 bitmap, and no rows with Width 4
// give a 4 by 0 one; neither gets a pixel painted.
void Paint(TBitmap& bitmap, const TCase& c) {
  const int w = c.Rows.empty() ? c.Width : static_cast<int>(c.Rows[0].size());
  bitmap.SetSize(w, static_cast<int>(c.Rows.size()));
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < w; ++x) bitmap.Canvas().SetPixels(x, y, ColorOf(c.Rows[y][x]));
}

// Result may be null; otherwise the test that receives it owns the region and has to delete it.
struct TOutcome {
  HRGN Result;
  vcl::TRegionCalls Calls;
};

// The recorder is on only around the one call, so regions that the tests create or delete
// themselves are not counted. It has to be switched off before returning, because it writes
// through a pointer into this local.
TOutcome Build(TBitmap& bitmap) {
  TOutcome out;
  vcl::RecordRegionCalls(&out.Calls);
  out.Result = RegionFromBitmap(bitmap);
  vcl::RecordRegionCalls(nullptr);
  return out;
}

// A handle without a region gives an empty list, just as an empty region does. Whether the handle
// is null is therefore checked separately, in ExpectMergedOneByOne.
TRects RectsOf(HRGN h) {
  const vcl::TBandedRegion* region = vcl::RegionOf(h);
  return region ? TRects(region->Rects().begin(), region->Rects().end()) : TRects{};
}

// Every rectangle after the first is merged once and then deleted.
void ExpectMergedOneByOne(const TOutcome& out) {
  // The first rectangle becomes the result and the others are merged into it: six created for the
  // enclosed holes mean five merges and five deletions. The empty case is split off because it
  // would otherwise expect -1.
  const int merges = out.Calls.Created.empty() ? 0 : static_cast<int>(out.Calls.Created.size()) - 1;
  EXPECT_EQ(out.Calls.Combined, merges);
  EXPECT_EQ(out.Calls.Deleted, merges);
  EXPECT_EQ(out.Result == nullptr, out.Calls.Created.empty());
}

// The key is the colour of the top-left pixel, whatever it is. In the case that takes it from the
// figure, black is the key, so in the row "#x.#" maroon and white together form the run from 1 to
// 3.
TEST(RegionFromBitmap, SmallPictures) {
  // clang-format off
  const TCase cases[] = {
      {"all key colour",                                 {"....", "....", "...."},                                           {},                                                                                   {}},
      {"zero width",                                     {"", "", ""},                                                       {},                                                                                   {}},
      {"zero height",                                    {},                                                                 {},                                                                                   {},                                                       4},
      {"one pixel of the key colour",                    {"."},                                                              {},                                                                                   {}},
      {"a run at column 0 in a later row",               {"....", "##.."},                                                   {{0, 1, 2, 2}},                                                                       {{0, 1, 2, 2}}},
      {"a run reaching the last column",                 {"..##", "...#"},                                                   {{2, 0, 4, 1}, {3, 1, 4, 2}},                                                         {{2, 0, 4, 1}, {3, 1, 4, 2}}},
      {"a run closed by a key pixel in the last column", {"....", ".##."},                                                   {{1, 1, 3, 2}},                                                                       {{1, 1, 3, 2}}},
      {"one-pixel runs",                                 {"...", ".#.", "..#"},                                              {{1, 1, 2, 2}, {2, 2, 3, 3}},                                                         {{1, 1, 2, 2}, {2, 2, 3, 3}}},
      {"a full row",                                     {"....", "####", "...."},                                           {{0, 1, 4, 2}},                                                                       {{0, 1, 4, 2}}},
      {"a one-column picture",                           {".", "#", "#", "."},                                               {{0, 1, 1, 2}, {0, 2, 1, 3}},                                                         {{0, 1, 1, 3}}},
      {"enclosed holes",                                 {".......", ".#####.", ".##.##.", ".##.##.", ".#####.", "......."}, {{1, 1, 6, 2}, {1, 2, 3, 3}, {4, 2, 6, 3}, {1, 3, 3, 4}, {4, 3, 6, 4}, {1, 4, 6, 5}}, {{1, 1, 6, 2}, {1, 2, 3, 4}, {4, 2, 6, 4}, {1, 4, 6, 5}}},
      {"colours other than the key make one run",        {"......", ".#xb#."},                                               {{1, 1, 5, 2}},                                                                       {{1, 1, 5, 2}}},
      {"the key colour taken from the figure",           {"#..#", "#x.#", "#..#", "####"},                                   {{1, 0, 3, 1}, {1, 1, 3, 2}, {1, 2, 3, 3}},                                           {{1, 0, 3, 3}}},
      {"a colour one step off the key",                  {"....", ".r.g", "b..."},                                           {{1, 1, 2, 2}, {3, 1, 4, 2}, {0, 2, 1, 3}},                                           {{1, 1, 2, 2}, {3, 1, 4, 2}, {0, 2, 1, 3}}},
  };
  // clang-format on
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TBitmap bitmap;
    Paint(bitmap, c);
    // Taken before the call, so the later checks measure only the change and do not depend on
    // regions left by other tests.
    const std::size_t live = vcl::LiveRegionCount();
    const TOutcome out = Build(bitmap);

    EXPECT_EQ(out.Calls.Created, c.Created);
    ExpectMergedOneByOne(out);
    EXPECT_EQ(RectsOf(out.Result), c.Region);
    // The table's regions hold exactly the pixels unlike the top-left one.
    if (const vcl::TBandedRegion* region = vcl::RegionOf(out.Result)) {
      // Reading Rows[0][0] relies on the region being there: the cases without rows or without
      // columns expect a null result and so do not get here.
      for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
          EXPECT_EQ(region->Contains(x, y), c.Rows[y][x] != c.Rows[0][0]) << x << "," << y;
    }

    // Only the result may outlive the call; a higher count means that an intermediate region was
    // leaked.
    EXPECT_EQ(vcl::LiveRegionCount(), live + (out.Result ? 1 : 0));
    if (out.Result) {
      EXPECT_TRUE(vcl::DeleteObject(out.Result));
    }
    EXPECT_EQ(vcl::LiveRegionCount(), live);
  }
}

TEST(RegionFromBitmap, BuiltInPicture) {
  vcl::TPicture picture;
  picture.ReadData(vcl::FindResource("IMAGE1_PICTURE"));
  TBitmap& bitmap = picture.Bitmap();
  const int w = bitmap.Width();
  const int h = bitmap.Height();
  // White stands in for the key in the rest of this test, which holds only if the corner pixel is
  // white.
  ASSERT_EQ(bitmap.Canvas().Pixels(0, 0), vcl::clWhite);

  // The runs, found here by looking at each pixel and its left neighbour.
  TRects runs;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool in = bitmap.Canvas().Pixels(x, y) != vcl::clWhite;
      const bool leftIn = x > 0 && bitmap.Canvas().Pixels(x - 1, y) != vcl::clWhite;
      // A pixel with nothing on its left opens a run one pixel wide, and each following pixel
      // moves Right along: columns 100 to 132 start as {100, 0, 101, 1} and end as {100, 0, 133,
      // 1}. Column 0 has no left neighbour, so a run cannot continue from the row above.
      if (in && !leftIn) runs.push_back({x, y, x + 1, y + 1});
      if (in && leftIn) runs.back().Right = x + 1;
    }
  }

  const std::size_t live = vcl::LiveRegionCount();
  const TOutcome out = Build(bitmap);
  ASSERT_NE(out.Result, nullptr);
  EXPECT_EQ(out.Calls.Created, runs);
  ExpectMergedOneByOne(out);
  // Stops the test here if nothing was created, since front() and back() need a non-empty list.
  ASSERT_FALSE(out.Calls.Created.empty());
  EXPECT_EQ(out.Calls.Created.front(), (TRect{100, 0, 133, 1}));
  EXPECT_EQ(out.Calls.Created.back(), (TRect{138, 276, 152, 277}));
  for (const TRect& r : out.Calls.Created) {
    // No run touches the first or the last column of this picture; runs at the edges are covered
    // by the small pictures.
    EXPECT_GT(r.Left, 0);
    EXPECT_LT(r.Right, w);
  }

  const vcl::TBandedRegion* region = vcl::RegionOf(out.Result);
  ASSERT_NE(region, nullptr);
  // Counts the region's pixels inside the picture. The summed area of its rectangles must come to
  // the same number, and would be larger if they overlapped or reached beyond the picture.
  int covered = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool in = region->Contains(x, y);
      covered += in;
      ASSERT_EQ(in, bitmap.Canvas().Pixels(x, y) != vcl::clWhite) << x << "," << y;
    }
  }
  int area = 0;
  for (const TRect& r : region->Rects()) area += r.Width() * r.Height();
  EXPECT_EQ(area, covered);  // nothing outside the picture either
  EXPECT_EQ(region->Bounds().Top, 0);

  EXPECT_EQ(vcl::LiveRegionCount(), live + 1);
  EXPECT_TRUE(vcl::DeleteObject(out.Result));
  EXPECT_EQ(vcl::LiveRegionCount(), live);
}

}  // namespace
