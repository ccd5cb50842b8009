// The byte layouts that the Win32 backend gives Windows: region data for ExtCreateRegion, the
// rows of a top-down DIB, and an icon's colour and mask images.
#include "vcl/win32/Win32Formats.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Bytes.h"

namespace {

using vcl::TColor;
using vcl::TRect;

// The bytes are taken lowest first. The top byte is cast before its shift because a byte of 0x80
// or more, promoted to int, would be shifted into the sign bit. The read covers b[at] to b[at +
// 3], so at + 4 must not exceed the size.
std::uint32_t U32At(const Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// A stored -4 is the bytes FC FF FF FF, read as 0xFFFFFFFC and turned back into -4 by the cast.
std::int32_t S32At(const Bytes& b, std::size_t at) {
  return static_cast<std::int32_t>(U32At(b, at));
}

TEST(RegionData, HeaderCountsTheRectanglesAndBoundsThem) {
  const std::vector<TRect> rects{{10, 0, 20, 1}, {5, 1, 30, 3}, {-4, 3, 8, 9}};
  const Bytes data = vcl::win32::RegionData(rects);
  // A fatal check, since the reads below index as far as byte 31.
  ASSERT_EQ(data.size(), 32u + 3 * 16);
  EXPECT_EQ(U32At(data, 0), 32u);      // dwSize
  EXPECT_EQ(U32At(data, 4), 1u);       // RDH_RECTANGLES
  EXPECT_EQ(U32At(data, 8), 3u);       // nCount
  EXPECT_EQ(U32At(data, 12), 3u * 16); // nRgnSize
  // No one rectangle gives the whole bound: left -4 and bottom 9 come from the third, top 0 from
  // the first and right 30 from the second.
  EXPECT_EQ(S32At(data, 16), -4);
  EXPECT_EQ(S32At(data, 20), 0);
  EXPECT_EQ(S32At(data, 24), 30);
  EXPECT_EQ(S32At(data, 28), 9);
}

TEST(RegionData, RectanglesFollowInTheirOrderAsLeftTopRightBottom) {
  const std::vector<TRect> rects{{10, 0, 20, 1}, {5, 1, 30, 3}, {-4, 3, 8, 9}};
  const Bytes data = vcl::win32::RegionData(rects);
  for (std::size_t i = 0; i < rects.size(); ++i) {
    // Rectangle 2, for example, starts at byte 64.
    const std::size_t at = 32 + 16 * i;
    EXPECT_EQ((TRect{S32At(data, at), S32At(data, at + 4), S32At(data, at + 8),
                     S32At(data, at + 12)}),
              rects[i])
        << "rectangle " << i;
  }
}

TEST(RegionData, NoRectanglesIsAnEmptyRegion) {
  const Bytes data = vcl::win32::RegionData({});
  ASSERT_EQ(data.size(), 32u);
  EXPECT_EQ(U32At(data, 8), 0u);
  // The four bounding fields, at 16, 20, 24 and 28, must be zero too.
  for (std::size_t at = 16; at < 32; at += 4) EXPECT_EQ(U32At(data, at), 0u);
}

TEST(DibRows, EachPixelIsBlueGreenRedZeroAndRowsKeepTheirOrder) {
  // Two rows of three, written into rows with room to spare, which must stay untouched.
  const std::vector<TColor> pixels{vcl::RGB(1, 2, 3),    vcl::RGB(4, 5, 6),    vcl::clWhite,
                                   vcl::RGB(7, 8, 9),    vcl::RGB(10, 11, 12), vcl::clBlack};
  // Twelve bytes of pixels and four spare ones, whose 0xAA filling shows up any write past a row's
  // end.
  constexpr std::size_t kStride = 3 * 4 + 4;
  Bytes rows(2 * kStride, 0xAA);
  vcl::win32::WriteDibRows(pixels, 3, rows.data(), kStride);
  const Bytes expected{3, 2, 1, 0, 6, 5, 4, 0, 255, 255, 255, 0, 0xAA, 0xAA, 0xAA, 0xAA,
                       9, 8, 7, 0, 12, 11, 10, 0, 0, 0, 0, 0, 0xAA, 0xAA, 0xAA, 0xAA};
  EXPECT_EQ(rows, expected);
}

TEST(IconImages, ColourKeepsAlphaAndMaskMarksTheTransparentPixels) {
  // 18 pixels wide, so that a mask row takes two 16-bit words; the second row is all clear.
  vcl::TIcon icon;
  icon.Width = 18;
  icon.Height = 2;
  icon.Pixels.assign(36, 0xFF112233u);
  icon.Pixels[0] = 0;       // (0, 0)
  icon.Pixels[9] = 0;       // (9, 0)
  icon.Pixels[17] = 0;      // (17, 0)
  for (int x = 0; x < 18; ++x) icon.Pixels[18 + x] = 0x00000000u;
  const vcl::win32::TIconImages images = vcl::win32::IconImages(icon);
  ASSERT_EQ(images.Color.size(), 36u * 4);
  EXPECT_EQ((Bytes(images.Color.begin() + 4, images.Color.begin() + 8)), (Bytes{0x33, 0x22, 0x11, 0xFF}));
  EXPECT_EQ((Bytes(images.Color.begin(), images.Color.begin() + 4)), (Bytes{0, 0, 0, 0}));
  // The leftmost pixel is the highest bit: x = 0 sets 0x80 in byte 0, x = 9 sets 0x40 in byte 1
  // and x = 17 sets 0x40 in byte 2. The fourth byte only fills the second word. The clear row sets
  // 18 bits, FF FF C0, and its fill bits stay zero.
  EXPECT_EQ(images.Mask, (Bytes{0x80, 0x40, 0x40, 0x00, 0xFF, 0xFF, 0xC0, 0x00}));
}

TEST(IconImages, NoIconGivesNoImages) {
  const vcl::win32::TIconImages images = vcl::win32::IconImages({});
  EXPECT_TRUE(images.Color.empty());
  EXPECT_TRUE(images.Mask.empty());
}

}  // namespace
