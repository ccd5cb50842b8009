/*
 * Serialises rectangles, pixels and icons into the bytes a Windows call reads. Integers are split
 * by shifting, so the output does not depend on the machine's byte order. RegionData and
 * IconImages return vectors they size themselves, while WriteDibRows fills memory that the caller
 * owns.
 */
#include "Win32Formats.h"

#include <algorithm>

namespace vcl::win32 {

namespace {

// Lowest byte first: 0x01020304 is appended as 04 03 02 01.
void PutU32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

void PutRect(std::vector<std::uint8_t>& bytes, const TRect& r) {
  for (const int value : {r.Left, r.Top, r.Right, r.Bottom}) PutU32(bytes, static_cast<std::uint32_t>(value));
}

}  // namespace

std::vector<std::uint8_t> RegionData(std::span<const TRect> rects) {
  constexpr std::uint32_t kHeaderSize = 32;
  constexpr std::uint32_t kRectangles = 1;  // RDH_RECTANGLES
  TRect bounds;
  if (!rects.empty()) {
    // Growing from the first rectangle, not from a fixed one, keeps places no rectangle covers,
    // such as the origin, from stretching the box.
    bounds = rects.front();
    for (const TRect& r : rects) {
      bounds = {std::min(bounds.Left, r.Left), std::min(bounds.Top, r.Top),
                std::max(bounds.Right, r.Right), std::max(bounds.Bottom, r.Bottom)};
    }
  }
  const auto count = static_cast<std::uint32_t>(rects.size());
  std::vector<std::uint8_t> bytes;
  bytes.reserve(kHeaderSize + 16 * rects.size());
  PutU32(bytes, kHeaderSize);
  PutU32(bytes, kRectangles);
  PutU32(bytes, count);
  PutU32(bytes, 16 * count);
  PutRect(bytes, bounds);
  for (const TRect& r : rects) PutRect(bytes, r);
  return bytes;
}

void WriteDibRows(std::span<const TColor> pixels, int width, std::uint8_t* rows,
                  std::size_t stride) {
  if (width <= 0) return;
  const auto w = static_cast<std::size_t>(width);
  // Whole rows only: 10 pixels at width 4 make 2 rows, and the last 2 pixels are not written.
  const std::size_t height = pixels.size() / w;
  for (std::size_t y = 0; y < height; ++y) {
    std::uint8_t* out = rows + y * stride;
    for (const TColor c : pixels.subspan(y * w, w)) {
      *out++ = GetBValue(c);
      *out++ = GetGValue(c);
      *out++ = GetRValue(c);
      *out++ = 0;
    }
  }
}

TIconImages IconImages(const TIcon& icon) {
  TIconImages images;
  if (icon.Width <= 0 || icon.Height <= 0) return images;
  const auto width = static_cast<std::size_t>(icon.Width);
  // Rounded up to 16-bit words, in bytes: width 16 gives 2, width 17 gives 4.
  const std::size_t maskStride = (width + 15) / 16 * 2;
  images.Color.reserve(icon.Pixels.size() * 4);
  images.Mask.assign(maskStride * static_cast<std::size_t>(icon.Height), 0);
  for (std::size_t i = 0; i < icon.Pixels.size(); ++i) {
    const std::uint32_t argb = icon.Pixels[i];
    for (int shift = 0; shift < 32; shift += 8) images.Color.push_back(static_cast<std::uint8_t>(argb >> shift));
    // Only an alpha of exactly 0 sets the mask bit; a faintly visible pixel leaves it clear.
    if ((argb >> 24) == 0) {
      const std::size_t x = i % width;
      // The leftmost pixel is the highest bit: x = 10 sets 0x20 in the row's byte 1.
      images.Mask[(i / width) * maskStride + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
  }
  return images;
}

}  // namespace vcl::win32
