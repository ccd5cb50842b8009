// The conversion of colours to a TrueColor visual's pixels: each channel scaled exactly at any
// depth, and the rows written straight into an image matching, byte for byte, what XPutPixel
// makes of the same pixels, for the layouts of 15-, 16-, 24- and 30-bit screens in both byte
// orders. The images are Xlib's own (XInitImage), so XPutPixel and XGetPixel are the real ones.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "vcl/Graphics.h"
#include "vcl/Resources.h"
#include "vcl/x11/X11Backend.h"

namespace {

using vcl::RGB;
using vcl::TColor;
using vcl::x11::TConversion;
using vcl::x11::TPixelFormat;

struct TVisual {
  const char* Name;
  int Depth;
  unsigned long Red, Green, Blue;
};

constexpr TVisual kVisuals[] = {
    {"15-bit 5-5-5", 15, 0x7C00, 0x03E0, 0x001F},
    {"16-bit 5-6-5", 16, 0xF800, 0x07E0, 0x001F},
    {"24-bit RGB", 24, 0xFF0000, 0x00FF00, 0x0000FF},
    {"24-bit BGR", 24, 0x0000FF, 0x00FF00, 0xFF0000},
    {"30-bit 10-10-10", 30, 0x3FF00000, 0x000FFC00, 0x000003FF},
};

// A channel's value for an 8-bit level, computed apart from the code under test.
unsigned long Scaled(std::uint8_t level, unsigned long mask) {
  const int shift = std::countr_zero(mask);
  const unsigned long full = mask >> shift;
  return static_cast<unsigned long>(std::lround(level * static_cast<double>(full) / 255.0))
         << shift;
}

unsigned long Expected(const TVisual& v, TColor c) {
  return Scaled(vcl::GetRValue(c), v.Red) | Scaled(vcl::GetGValue(c), v.Green) |
         Scaled(vcl::GetBValue(c), v.Blue);
}

TEST(PixelFormat, ScalesEveryLevelOfEveryChannelExactly) {
  for (const TVisual& v : kVisuals) {
    const TPixelFormat format(v.Red, v.Green, v.Blue);
    for (int level = 0; level < 256; ++level) {
      const auto l = static_cast<std::uint8_t>(level);
      for (const TColor c : {RGB(l, 0, 0), RGB(0, l, 0), RGB(0, 0, l), RGB(l, l, l)}) {
        ASSERT_EQ(format.Pixel(c), Expected(v, c)) << v.Name << ", colour " << std::hex << c;
      }
    }
  }
}

TEST(PixelFormat, WhiteIsEveryChannelFull) {
  for (const TVisual& v : kVisuals) {
    EXPECT_EQ(TPixelFormat(v.Red, v.Green, v.Blue).Pixel(vcl::clWhite), v.Red | v.Green | v.Blue)
        << v.Name;
  }
  EXPECT_EQ(TPixelFormat(0x3FF00000, 0xFFC00, 0x3FF).Pixel(RGB(0xFF, 0, 0)), 0x3FF00000u);
}

TEST(PixelFormat, IgnoresTheTopByteOfAColour) {
  // System colours carry 0xFF there; the channels alone make the pixel.
  for (const TVisual& v : kVisuals) {
    const TPixelFormat format(v.Red, v.Green, v.Blue);
    EXPECT_EQ(format.Pixel(static_cast<TColor>(0xFF123456)), format.Pixel(RGB(0x56, 0x34, 0x12)))
        << v.Name;
  }
}

// The built-in picture, with one row of every level of each channel appended, so that the
// rows test every value a channel can take as well as a real picture's runs.
struct TTestPicture {
  int Width = 0;
  int Height = 0;
  std::vector<TColor> Pixels;
};

const TTestPicture& Picture() {
  static const TTestPicture picture = [] {
    vcl::TPicture stored;
    stored.ReadData(vcl::FindResource("IMAGE1_PICTURE"));
    const vcl::TBitmap& bitmap = stored.Bitmap();
    TTestPicture p{bitmap.Width(), bitmap.Height() + 1, {}};
    const auto pixels = bitmap.ScanPixels();
    p.Pixels.assign(pixels.begin(), pixels.end());
    for (int x = 0; x < p.Width; ++x) {
      const auto l = static_cast<std::uint8_t>(x);
      p.Pixels.push_back(x < 256 ? RGB(l, 255 - l, l ^ 0x5A) : RGB(l, l, l));
    }
    return p;
  }();
  return picture;
}

// An XImage as XCreateImage would make it for a screen whose pixmaps use `bitsPerPixel`, with
// rows padded to 32 bits; `width` odd makes 24- and 16-bit rows end in padding.
XImage MakeImage(const TVisual& v, int bitsPerPixel, int byteOrder, int width, int height) {
  XImage image{};
  image.width = width;
  image.height = height;
  image.format = ZPixmap;
  image.byte_order = byteOrder;
  image.bitmap_unit = 32;
  image.bitmap_bit_order = byteOrder;
  image.bitmap_pad = 32;
  image.depth = v.Depth;
  image.bits_per_pixel = bitsPerPixel;
  image.bytes_per_line = (width * bitsPerPixel + 31) / 32 * 4;
  image.red_mask = v.Red;
  image.green_mask = v.Green;
  image.blue_mask = v.Blue;
  if (!XInitImage(&image)) ADD_FAILURE() << "XInitImage refuses the layout";
  return image;
}

struct TLayout {
  int BitsPerPixel;
  int ByteOrder;
};

TEST(ConvertImage, RowsWrittenWholeMatchXPutPixelOnEveryScreenLayout) {
  const TTestPicture& picture = Picture();
  for (const TVisual& v : kVisuals) {
    // Pixmap formats a server may have for the depth: 24 bits fit in 3 bytes as well as 4.
    std::vector<TLayout> layouts;
    for (const int bits : {16, 24, 32}) {
      if (bits >= v.Depth && (bits == 16) == (v.Depth <= 16)) {
        layouts.push_back({bits, LSBFirst});
        layouts.push_back({bits, MSBFirst});
      }
    }
    const TPixelFormat format(v.Red, v.Green, v.Blue);
    for (const TLayout& layout : layouts) {
      for (const int width : {picture.Width, picture.Width - 1}) {
        const std::string what = std::string(v.Name) + ", " + std::to_string(layout.BitsPerPixel) +
                                 " bits a pixel, " +
                                 (layout.ByteOrder == LSBFirst ? "LSB" : "MSB") + " first, " +
                                 std::to_string(width) + " wide";
        // Every row but the picture's own width is cut short, so take the rows apart.
        std::vector<TColor> pixels;
        for (int y = 0; y < picture.Height; ++y) {
          const auto row = picture.Pixels.begin() + y * picture.Width;
          pixels.insert(pixels.end(), row, row + width);
        }
        XImage fast = MakeImage(v, layout.BitsPerPixel, layout.ByteOrder, width, picture.Height);
        XImage general = fast;
        const auto fastData = ConvertImage(format, pixels, fast, TConversion::Fastest);
        const auto generalData = ConvertImage(format, pixels, general, TConversion::PixelByPixel);
        const std::size_t size = static_cast<std::size_t>(fast.bytes_per_line) * fast.height;
        ASSERT_EQ(std::vector<char>(fastData.get(), fastData.get() + size),
                  std::vector<char>(generalData.get(), generalData.get() + size))
            << what;
        for (int y = 0; y < picture.Height; ++y) {
          for (int x = 0; x < width; ++x) {
            const TColor c = pixels[static_cast<std::size_t>(y) * width + x];
            ASSERT_EQ(XGetPixel(&fast, x, y), Expected(v, c))
                << what << ", pixel (" << x << ", " << y << ")";
          }
        }
        fast.data = general.data = nullptr;  // the buffers are the unique_ptrs'
      }
    }
  }
}

TEST(ConvertImage, WholeRowsForThreeAndFourBytePixelsXPutPixelForTheRest) {
  EXPECT_TRUE(TPixelFormat::WritesRowsOf({.BitsPerPixel = 32}));
  EXPECT_TRUE(TPixelFormat::WritesRowsOf({.BitsPerPixel = 24}));
  EXPECT_FALSE(TPixelFormat::WritesRowsOf({.BitsPerPixel = 16}));
  EXPECT_FALSE(TPixelFormat::WritesRowsOf({.BitsPerPixel = 8}));
}

}  // namespace
