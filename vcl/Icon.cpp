// Reading an icon from a .ico file: the directory, then the first image's colour bits, colour
// table and transparency mask. Like the bitmap reader, it names the first thing that is wrong.
#include <string>

#include "Graphics.h"
#include "LittleEndian.h"

namespace vcl {

namespace {

// Both the smallest image accepted and the exact value its first field must hold; the colour table
// starts right after it.
constexpr std::size_t kInfoHeaderSize = 40;

[[noreturn]] void InvalidIcon(const std::string& what) {
  throw EInvalidGraphic(what);
}

}  // namespace

TIcon TIcon::FromICO(std::span<const std::uint8_t> file) {
  constexpr std::size_t kDirSize = 6;
  constexpr std::size_t kEntrySize = 16;
  if (file.size() < kDirSize + kEntrySize)
    InvalidIcon("the icon file is too short for its directory");
  if (U16(file, 0) != 0 || U16(file, 2) != 1 || U16(file, 4) == 0) {
    InvalidIcon("the icon file does not start with an icon directory");
  }
  const std::size_t images = U16(file, 4);
  // The count sets where image data may begin: 3 images give 6 + 3 * 16 = 54, so an offset below
  // 54 is refused further down.
  const std::size_t directory = kDirSize + images * kEntrySize;
  if (file.size() < directory) {
    InvalidIcon("the icon file is too short for its directory of " + std::to_string(images) +
                " images");
  }
  // Only the first entry is used, whatever the count says.
  const std::uint32_t imageSize = U32(file, kDirSize + 8);
  const std::uint32_t offset = U32(file, kDirSize + 12);
  // Testing the offset first keeps the subtraction from wrapping; adding the two 32-bit values
  // instead could wrap past the check.
  if (offset > file.size() || imageSize > file.size() - offset) {
    InvalidIcon("the icon's image lies outside the file");
  }
  if (offset < directory) {
    InvalidIcon("the icon's image at offset " + std::to_string(offset) + " overlaps its directory");
  }
  // Must precede the header reads below, since U16 and U32 do not check bounds themselves.
  if (imageSize < kInfoHeaderSize) {
    InvalidIcon("the icon's image is " + std::to_string(imageSize) +
                " bytes, too short for its header");
  }
  const auto image = file.subspan(offset, imageSize);
  if (U32(image, 0) != kInfoHeaderSize) {
    InvalidIcon("the icon's image header is not a plain bitmap header");
  }
  const std::int32_t width = S32(image, 4);
  const std::int32_t doubleHeight = S32(image, 8);
  if (width <= 0 || width > 256) {
    InvalidIcon("the icon's width " + std::to_string(width) + " is outside 1 to 256");
  }
  // The header counts the rows of the colours and of the mask.
  if (doubleHeight <= 0 || doubleHeight % 2 != 0 || doubleHeight > 512) {
    InvalidIcon("the icon's header height " + std::to_string(doubleHeight) +
                " is not twice a height of 1 to 256");
  }
  if (U16(image, 12) != 1) {
    InvalidIcon("the icon has " + std::to_string(U16(image, 12)) + " planes, not 1");
  }
  if (U16(image, 14) != 4)
    InvalidIcon("the icon has " + std::to_string(U16(image, 14)) +
                " bits per pixel; only 4 are supported");
  if (U32(image, 16) != 0) {
    InvalidIcon("the icon's compression " + std::to_string(U32(image, 16)) + " is not supported");
  }
  if (U32(image, 32) > 16) {
    InvalidIcon("the icon's colour table has " + std::to_string(U32(image, 32)) +
                " entries; 4 bits per pixel use at most 16");
  }
  const int height = doubleHeight / 2;
  // A stored count of 0 stands for the full table of 16.
  const std::size_t colours = U32(image, 32) == 0 ? 16 : U32(image, 32);
  // Rows are padded to whole 4-byte units. At width 20 the colours need 10 bytes and take 12, and
  // the mask needs 3 and takes 4.
  const std::size_t xorStride = ((static_cast<std::size_t>(width) * 4 + 31) / 32) * 4;
  const std::size_t andStride = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
  const std::size_t palette = kInfoHeaderSize;
  const std::size_t xorBits = palette + colours * 4;
  const std::size_t andBits = xorBits + xorStride * height;
  // Covers every read in the loop below. A 16 by 16 icon with 16 colours has its colour bits at 40
  // + 64 = 104, its mask at 104 + 8 * 16 = 232 and its end at 232 + 4 * 16 = 296.
  if (andBits + andStride * height > image.size()) InvalidIcon("the icon's image is truncated");

  TIcon icon;
  icon.Width = width;
  icon.Height = height;
  icon.Pixels.resize(static_cast<std::size_t>(width) * height);
  for (int stored = 0; stored < height; ++stored) {
    const int y = height - 1 - stored;  // rows are stored bottom-up
    for (int x = 0; x < width; ++x) {
      const std::uint8_t pair = image[xorBits + stored * xorStride + x / 2];
      // The left pixel of each pair is in the high four bits: x = 5 takes the low half of byte 2.
      const std::size_t index = x % 2 == 0 ? pair >> 4 : pair & 0x0F;
      // The highest bit is the leftmost pixel, so x = 10 reads bit 5 of mask byte 1.
      const bool transparent = (image[andBits + stored * andStride + x / 8] >> (7 - x % 8)) & 1;
      std::uint32_t argb = 0;
      // An index past a short table would read colour bits as a colour, so that pixel stays fully
      // transparent, like a masked one.
      if (!transparent && index < colours) {
        const std::size_t at = palette + index * 4;  // blue, green, red, reserved
        argb = 0xFF000000u | (image[at + 2] << 16) | (image[at + 1] << 8) | image[at];
      }
      icon.Pixels[static_cast<std::size_t>(y) * width + x] = argb;
    }
  }
  return icon;
}

}  // namespace vcl
