// The byte layouts that Windows takes for regions, device-independent bitmaps and icons, made
// without any Windows call, so that they are tested anywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "vcl/Graphics.h"
#include "vcl/Types.h"

namespace vcl::win32 {

// An RGNDATA block for ExtCreateRegion: a 32-byte RGNDATAHEADER (size, RDH_RECTANGLES, count,
// the rectangles' size in bytes, their bounding box) and then each rectangle as four 32-bit
// little-endian LONGs. The rectangles are kept in their order.
std::vector<std::uint8_t> RegionData(std::span<const TRect> rects);

// Rows of a top-down 32-bit DIB (blue, green, red, 0 per pixel), `stride` bytes apart, from
// pixels that are `width` wide, top row first.
void WriteDibRows(std::span<const TColor> pixels, int width, std::uint8_t* rows,
                  std::size_t stride);

// An icon's images for CreateIconIndirect: the colour as top-down 32-bit BGRA with alpha, and
// the mask as top-down rows of 1 bit per pixel (set where transparent), each row a whole number
// of 16-bit words as CreateBitmap wants.
struct TIconImages {
  std::vector<std::uint8_t> Color;
  std::vector<std::uint8_t> Mask;
};
TIconImages IconImages(const TIcon& icon);

}  // namespace vcl::win32
