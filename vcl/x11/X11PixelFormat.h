// How the class library's colours become pixel values of a TrueColor visual, and rows of them
// the bytes of an image that the server takes as they are.
//
// Everything a visual implies is worked out once, when the format is made: each channel's value
// for each of the 256 levels, scaled exactly (level * full / 255, rounded), so that white is the
// channel's full mask at any depth. A row is then written straight into the image's buffer for
// the layouts that nearly every screen has (24 bits of colour in 3 or 4 bytes a pixel); other
// layouts are left to Xlib's XPutPixel. Nothing here calls Xlib, so the arithmetic is tested
// without a display.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "vcl/Graphics.h"

namespace vcl::x11 {

// The order of a pixel's bytes in an image (XImage's byte_order: LSBFirst or MSBFirst).
enum class TByteOrder { LeastSignificantFirst, MostSignificantFirst };

// How an image keeps its pixels, as XCreateImage has chosen for the screen.
struct TImageLayout {
  int BitsPerPixel = 32;
  TByteOrder ByteOrder = TByteOrder::LeastSignificantFirst;
};

class TPixelFormat {
 public:
  // The visual's channel masks; each is one run of set bits.
  TPixelFormat(unsigned long redMask, unsigned long greenMask, unsigned long blueMask);

  unsigned long Pixel(TColor color) const {
    if (FEightBitChannels) {
      const auto c = static_cast<std::uint32_t>(color);
      return ((c & 0xFF) << FRedShift) | (((c >> 8) & 0xFF) << FGreenShift) |
             (((c >> 16) & 0xFF) << FBlueShift);
    }
    return FRed[GetRValue(color)] | FGreen[GetGValue(color)] | FBlue[GetBValue(color)];
  }

  // Whether WriteRow can write rows of this layout; if not, pixels go in one by one.
  static bool WritesRowsOf(TImageLayout layout);
  // Writes the colours as one row of an image of `layout`, and zeros in the rest of `row`
  // (the padding to the image's line length). `row` holds at least colors.size() pixels.
  void WriteRow(std::span<const TColor> colors, TImageLayout layout,
                std::span<std::uint8_t> row) const;

 private:
  using TChannelTable = std::array<std::uint32_t, 256>;
  static TChannelTable ChannelTable(unsigned long mask);

  TChannelTable FRed, FGreen, FBlue;
  // With eight bits a channel the scaling is the identity, and shifts are all there is to do.
  bool FEightBitChannels = false;
  int FRedShift = 0, FGreenShift = 0, FBlueShift = 0;
};

}  // namespace vcl::x11
