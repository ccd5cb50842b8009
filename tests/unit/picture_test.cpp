// The built-in picture, read the way the program reads it: the picture record
// IMAGE1_PICTURE through TPicture::ReadData, its pixels through the bitmap's canvas. Its
// colours, its extents row by row, its connected areas and its outline, against the original
// drawing. The reader itself is tested in bmp_reader_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "vcl/Graphics.h"
#include "vcl/Resources.h"

namespace {

using vcl::TColor;

// ---------------------------------------------------------------------------------------------
// The built-in picture's pixels, read once.

struct TPixels {
  int W = 0;
  int H = 0;
  std::vector<TColor> Px;

  TColor At(int x, int y) const { return Px[static_cast<std::size_t>(y) * W + x]; }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < W && y < H; }
  bool White(int x, int y) const { return At(x, y) == vcl::clWhite; }
};

const TPixels& Toadstool() {
  static const TPixels pixels = [] {
    vcl::TPicture picture;
    picture.ReadData(vcl::FindResource("IMAGE1_PICTURE"));
    vcl::TBitmap& bmp = picture.Bitmap();
    TPixels p;
    p.W = bmp.Width();
    p.H = bmp.Height();
    for (int y = 0; y < p.H; ++y) {
      for (int x = 0; x < p.W; ++x) p.Px.push_back(bmp.Canvas().Pixels(x, y));
    }
    return p;
  }();
  return pixels;
}

// First and last non-white column of a row, or {-1, -1} for an all-white row.
std::pair<int, int> Span(int y) {
  const TPixels& p = Toadstool();
  int first = -1, last = -1;
  for (int x = 0; x < p.W; ++x) {
    if (p.White(x, y)) continue;
    if (first < 0) first = x;
    last = x;
  }
  return {first, last};
}

// The runs of non-white pixels of a row, as [start, end) column pairs.
std::vector<std::pair<int, int>> Runs(int y) {
  const TPixels& p = Toadstool();
  std::vector<std::pair<int, int>> runs;
  for (int x = 0; x < p.W; ++x) {
    if (p.White(x, y)) continue;
    const int start = x;
    while (x < p.W && !p.White(x, y)) ++x;
    runs.emplace_back(start, x);
  }
  return runs;
}

// A connected area of pixels, with its size and bounding rectangle (inclusive).
struct TArea {
  int Count = 0;
  int Left = 1 << 30, Top = 1 << 30, Right = -1, Bottom = -1;
  bool TouchesAllEdges(int W, int H) const {
    return Left == 0 && Top == 0 && Right == W - 1 && Bottom == H - 1;
  }
};

enum class TJoin { Sides, SidesAndCorners };

// The connected areas of the pixels that satisfy `in`, in the order of their first pixel (row
// by row, then column by column).
std::vector<TArea> Areas(const std::function<bool(TColor)>& in, TJoin join) {
  const TPixels& p = Toadstool();
  std::vector<bool> seen(p.Px.size());
  std::vector<TArea> areas;
  for (int y0 = 0; y0 < p.H; ++y0) {
    for (int x0 = 0; x0 < p.W; ++x0) {
      const std::size_t i0 = static_cast<std::size_t>(y0) * p.W + x0;
      if (seen[i0] || !in(p.Px[i0])) continue;
      TArea area;
      std::vector<std::pair<int, int>> stack = {{x0, y0}};
      seen[i0] = true;
      while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        ++area.Count;
        area.Left = std::min(area.Left, x);
        area.Right = std::max(area.Right, x);
        area.Top = std::min(area.Top, y);
        area.Bottom = std::max(area.Bottom, y);
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            if ((dx == 0 && dy == 0) || (join == TJoin::Sides && dx != 0 && dy != 0)) continue;
            const int u = x + dx, v = y + dy;
            if (!p.Inside(u, v)) continue;
            const std::size_t i = static_cast<std::size_t>(v) * p.W + u;
            if (seen[i] || !in(p.Px[i])) continue;
            seen[i] = true;
            stack.emplace_back(u, v);
          }
        }
      }
      areas.push_back(area);
    }
  }
  return areas;
}

bool IsWhite(TColor c) {
  return c == vcl::clWhite;
}

constexpr std::array<std::pair<int, int>, 4> kSides = {{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};

// The see-through spots of the original drawing, numbered by first row, then first
// column, as Areas() finds them.
struct TSpotRow {
  int Pixels, Left, Right, Top, Bottom;
};
constexpr std::array<TSpotRow, 5> kSpots = {{
    {320, 75, 99, 29, 46},
    {251, 132, 150, 29, 48},
    {233, 41, 58, 57, 76},
    {428, 160, 187, 65, 84},
    {227, 115, 134, 88, 104},
}};

// Whether a count lies within 10 % of the original drawing's.
::testing::AssertionResult WithinTenPercent(int actual, int tabled) {
  if (10 * std::abs(actual - tabled) <= tabled) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " is more than 10 % off " << tabled;
}

// ---------------------------------------------------------------------------------------------
// Colours and counts.

TEST(PictureColours, IsA280By280Bitmap) {
  EXPECT_EQ(Toadstool().W, 280);
  EXPECT_EQ(Toadstool().H, 280);
}

TEST(PictureColours, KeyColourAndAllFourCornersAreWhite) {
  const TPixels& p = Toadstool();
  EXPECT_EQ(p.At(0, 0), vcl::clWhite);
  EXPECT_EQ(p.At(279, 0), vcl::clWhite);
  EXPECT_EQ(p.At(0, 279), vcl::clWhite);
  EXPECT_EQ(p.At(279, 279), vcl::clWhite);
}

TEST(PictureColours, HoldsExactlyTheFourColoursWithCountsNearTheTable) {
  std::map<TColor, int> counts;
  for (const TColor c : Toadstool().Px) ++counts[c];
  ASSERT_EQ(counts.size(), 4u) << "only white, maroon, silver and black may occur";
  EXPECT_TRUE(WithinTenPercent(counts[vcl::RGB(255, 255, 255)], 40124)) << "white";
  EXPECT_TRUE(WithinTenPercent(counts[vcl::RGB(128, 0, 0)], 14692)) << "maroon";
  EXPECT_TRUE(WithinTenPercent(counts[vcl::RGB(192, 192, 192)], 12368)) << "silver";
  EXPECT_TRUE(WithinTenPercent(counts[vcl::RGB(0, 0, 0)], 11216)) << "black";
  EXPECT_EQ(
      counts[vcl::clWhite] + counts[vcl::clMaroon] + counts[vcl::clSilver] + counts[vcl::clBlack],
      280 * 280);
}

TEST(PictureColours, CapReadsMaroonNotNavy) {
  // The middle of the cap, between the spots: a reader that took the bytes as red, green,
  // blue would find navy (0, 0, 128) here.
  const TPixels& p = Toadstool();
  EXPECT_EQ(p.At(110, 70), vcl::clMaroon);
  for (const TColor c : p.Px) ASSERT_NE(c, vcl::RGB(0, 0, 128)) << "navy";
}

// ---------------------------------------------------------------------------------------------
// Extents and the row table.

TEST(PictureExtents, FigureKeepsTheDrawingsPlaceAndSize) {
  const TPixels& p = Toadstool();
  int left = p.W, right = -1, top = p.H, bottom = -1;
  for (int y = 0; y < p.H; ++y) {
    for (int x = 0; x < p.W; ++x) {
      if (p.White(x, y)) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  EXPECT_EQ(left, 1);
  EXPECT_EQ(right, 261);
  EXPECT_EQ(top, 0);
  EXPECT_EQ(bottom, 276);
}

TEST(PictureExtents, TopRowIsTheCapsCrownSoTheRowsAreNotUpsideDown) {
  // Also the row-order case: a reader taking the first row stored as the top row would find
  // row 0 all white and these pixels in row 279.
  const TPixels& p = Toadstool();
  for (int x = 0; x < p.W; ++x) {
    EXPECT_EQ(p.At(x, 0), x >= 100 && x <= 132 ? vcl::clBlack : vcl::clWhite) << "x = " << x;
  }
  for (int y = 277; y < p.H; ++y) {
    for (int x = 0; x < p.W; ++x) ASSERT_TRUE(p.White(x, y)) << x << ", " << y;
  }
}

TEST(PictureExtents, FirstAndLastNonWhiteColumnOfEveryTwentiethRow) {
  struct TRow {
    int Y, From, To;
  };
  constexpr TRow kTable[] = {
      {0, 100, 132},  {20, 48, 197},  {40, 30, 221},  {60, 15, 241},  {80, 1, 254},
      {100, 1, 261},  {120, 84, 252}, {140, 92, 166}, {160, 93, 172}, {180, 85, 186},
      {200, 77, 196}, {220, 73, 205}, {240, 75, 203}, {260, 90, 186}, {276, 138, 151},
  };
  for (const TRow& row : kTable) {
    EXPECT_EQ(Span(row.Y), std::make_pair(row.From, row.To)) << "row " << row.Y;
  }
}

TEST(PictureExtents, CapIsTheWidestPart) {
  for (int y = 0; y <= 276; ++y) {
    const auto [from, to] = Span(y);
    if (y >= 97 && y <= 102) {
      EXPECT_EQ(Span(y), std::make_pair(1, 261)) << "row " << y;
    } else {
      EXPECT_LT(to - from, 261 - 1) << "row " << y << " is as wide as the widest";
    }
  }
}

TEST(PictureExtents, StemNarrowsToAWaistBelowTheCap) {
  for (int y = 138; y <= 148; ++y) EXPECT_EQ(Span(y), std::make_pair(92, 166)) << "row " << y;
  // Everywhere else from under the cap down to the foot the stem is wider.
  for (int y = 121; y < 220; ++y) {
    if (y >= 138 && y <= 148) continue;
    const auto [from, to] = Span(y);
    EXPECT_GT(to - from, 166 - 92) << "row " << y;
  }
}

TEST(PictureExtents, FootIsTheWidestPartBelowTheCap) {
  for (int y = 220; y <= 231; ++y) EXPECT_EQ(Span(y), std::make_pair(73, 205)) << "row " << y;
  // Below the cap's rim no other row reaches as far out.
  for (int y = 130; y <= 276; ++y) {
    if (y >= 220 && y <= 231) continue;
    const auto [from, to] = Span(y);
    EXPECT_GE(from, 73) << "row " << y;
    EXPECT_LE(to, 205) << "row " << y;
    EXPECT_LT(to - from, 205 - 73) << "row " << y;
  }
}

TEST(PictureExtents, FigureEndsInTheMiddleOfTheFoot) {
  EXPECT_EQ(Span(276), std::make_pair(138, 151));
  EXPECT_EQ(Span(277), std::make_pair(-1, -1));
}

TEST(PictureExtents, CapsUndersideIsABlackLine) {
  const TPixels& p = Toadstool();
  for (const int y : {119, 120}) {
    for (int x = 0; x < p.W; ++x) {
      EXPECT_TRUE(p.At(x, y) == vcl::clBlack || p.At(x, y) == vcl::clWhite) << x << ", " << y;
    }
  }
}

TEST(PictureExtents, EveryRowOfTheFigureHasRunsClearOfTheFirstAndLastColumns) {
  // Every row of the figure holds a run, none starts at column 0 (the key pixel's column) and
  // none reaches the last column, so none is closed at a row's end.
  int total = 0;
  for (int y = 0; y < 280; ++y) {
    const auto runs = Runs(y);
    total += static_cast<int>(runs.size());
    if (y <= 276) {
      EXPECT_FALSE(runs.empty()) << "row " << y;
    } else {
      EXPECT_TRUE(runs.empty()) << "row " << y;
    }
    for (const auto& [start, end] : runs) {
      EXPECT_GT(start, 0) << "row " << y;
      EXPECT_LT(end, 280) << "row " << y;
    }
  }
  // The original drawing has 398; a look-alike comes near.
  EXPECT_TRUE(WithinTenPercent(total, 398));
}

// ---------------------------------------------------------------------------------------------
// Connectivity and spots.

TEST(PictureConnectivity, FigureIsOnePiece) {
  const auto figure = Areas([](TColor c) { return !IsWhite(c); }, TJoin::Sides);
  ASSERT_EQ(figure.size(), 1u);
  EXPECT_EQ(figure[0].Left, 1);
  EXPECT_EQ(figure[0].Right, 261);
  EXPECT_EQ(figure[0].Top, 0);
  EXPECT_EQ(figure[0].Bottom, 276);
}

TEST(PictureConnectivity, CapAndStemAreEachOneAreaInsideTheirRanges) {
  struct TPart {
    const char* Name;
    TColor Colour;
    int Left, Right, Top, Bottom;  // the ranges the part must keep inside
  };
  const TPart parts[] = {{"maroon cap", vcl::clMaroon, 9, 258, 5, 118},
                         {"silver stem", vcl::clSilver, 80, 198, 121, 267}};
  for (const TPart& part : parts) {
    SCOPED_TRACE(part.Name);
    for (const TJoin join : {TJoin::Sides, TJoin::SidesAndCorners}) {
      const auto areas = Areas([&](TColor c) { return c == part.Colour; }, join);
      ASSERT_EQ(areas.size(), 1u);
      EXPECT_GE(areas[0].Left, part.Left);
      EXPECT_LE(areas[0].Right, part.Right);
      EXPECT_GE(areas[0].Top, part.Top);
      EXPECT_LE(areas[0].Bottom, part.Bottom);
    }
  }
}

TEST(PictureConnectivity, WhiteFallsIntoTheGroundAndFiveSpotsEitherWayOfJoining) {
  for (const TJoin join : {TJoin::Sides, TJoin::SidesAndCorners}) {
    SCOPED_TRACE(join == TJoin::Sides ? "joined through sides" : "joined through corners too");
    const auto white = Areas(IsWhite, join);
    ASSERT_EQ(white.size(), 6u);
    // The first area found starts at (0, 0): the ground.
    EXPECT_TRUE(white[0].TouchesAllEdges(280, 280));
    EXPECT_TRUE(WithinTenPercent(white[0].Count, 38665)) << "ground";
    // Areas() finds the spots by their first pixel, the table numbers them by first row
    // and first column; for these spots both orders agree.
    for (std::size_t i = 0; i < kSpots.size(); ++i) {
      const TArea& spot = white[i + 1];
      const TSpotRow& want = kSpots[i];
      SCOPED_TRACE("spot " + std::to_string(i + 1));
      EXPECT_EQ(spot.Left, want.Left);
      EXPECT_EQ(spot.Right, want.Right);
      EXPECT_EQ(spot.Top, want.Top);
      EXPECT_EQ(spot.Bottom, want.Bottom);
      EXPECT_TRUE(WithinTenPercent(spot.Count, want.Pixels));
    }
  }
}

TEST(PictureConnectivity, EachSpotIsEnclosedByABlackRing) {
  // Every pixel next to a spot, corners included, that is not the spot's own is black.
  const TPixels& p = Toadstool();
  for (std::size_t i = 0; i < kSpots.size(); ++i) {
    const TSpotRow& s = kSpots[i];
    for (int y = s.Top - 1; y <= s.Bottom + 1; ++y) {
      for (int x = s.Left - 1; x <= s.Right + 1; ++x) {
        if (p.White(x, y)) continue;
        bool besideSpot = false;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int u = x + dx, v = y + dy;
            besideSpot |=
                u >= s.Left && u <= s.Right && v >= s.Top && v <= s.Bottom && p.White(u, v);
          }
        }
        if (besideSpot) {
          EXPECT_EQ(p.At(x, y), vcl::clBlack) << "spot " << i + 1 << " at " << x << ", " << y;
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The outline, which keeps the colours apart from the white.

TEST(PictureOutline, NoMaroonOrSilverPixelTouchesAWhiteOne) {
  const TPixels& p = Toadstool();
  for (int y = 0; y < p.H; ++y) {
    for (int x = 0; x < p.W; ++x) {
      if (p.At(x, y) != vcl::clMaroon && p.At(x, y) != vcl::clSilver) continue;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          if (p.Inside(x + dx, y + dy)) {
            ASSERT_FALSE(p.White(x + dx, y + dy)) << x << ", " << y << " touches white";
          }
        }
      }
    }
  }
}

TEST(PictureOutline, IsAboutEightPixelsThickAlmostEverywhere) {
  // The thickness at an inner edge of the outline is the distance from its black pixel next
  // to maroon or silver to the nearest white pixel. The cap's underside, rows 119 and 120, is a
  // thin line between cap and stem, far from any white, and is left out.
  const TPixels& p = Toadstool();
  constexpr int kReach = 12;
  int edges = 0, thick7To9 = 0;
  for (int y = 0; y < p.H; ++y) {
    if (y == 119 || y == 120) continue;
    for (int x = 0; x < p.W; ++x) {
      if (p.At(x, y) != vcl::clBlack) continue;
      bool inner = false;
      for (const auto& [dx, dy] : kSides) {
        if (!p.Inside(x + dx, y + dy)) continue;
        const TColor c = p.At(x + dx, y + dy);
        inner |= c == vcl::clMaroon || c == vcl::clSilver;
      }
      if (!inner) continue;
      int nearest = kReach * kReach + 1;
      for (int dy = -kReach; dy <= kReach; ++dy) {
        for (int dx = -kReach; dx <= kReach; ++dx) {
          if (p.Inside(x + dx, y + dy) && p.White(x + dx, y + dy)) {
            nearest = std::min(nearest, dx * dx + dy * dy);
          }
        }
      }
      ++edges;
      // Distances from 6.5 to 9.5 pixels, squared.
      if (4 * nearest >= 13 * 13 && 4 * nearest <= 19 * 19) ++thick7To9;
    }
  }
  ASSERT_GT(edges, 1000);
  EXPECT_GE(10 * thick7To9, 9 * edges) << thick7To9 << " of " << edges << " inner edge pixels";
}

}  // namespace
