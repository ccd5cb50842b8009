// A bitmap: its pixels, its canvas, and reading it from a BMP file.
//
// The reader checks every field it relies on and names the first one that is wrong, since a
// malformed resource is a fault of the build that a user must be able to report.
#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "Graphics.h"
#include "LittleEndian.h"

namespace vcl {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::int32_t kMaxSide = 32767;

[[noreturn]] void InvalidBitmap(const std::string& what) {
  throw EInvalidGraphic(what);
}

}  // namespace

// Reads inside the bitmap are answered by TCanvas itself, from the block of pixels that
// Allocate shows it; writes need the bitmap, whose content changes with them.
class TBitmap::TBitmapCanvas final : public TCanvas {
 public:
  explicit TBitmapCanvas(TBitmap& bitmap) : FBitmap(bitmap) {}
  void Follow() { SetPixelBlock(FBitmap.FPixels.get(), FBitmap.FWidth, FBitmap.FHeight); }

 protected:
  void SetPixel(int X, int Y, TColor color) override {
    if (X < 0 || Y < 0 || X >= FBitmap.FWidth || Y >= FBitmap.FHeight) return;
    FBitmap.FPixels[static_cast<std::size_t>(Y) * FBitmap.FWidth + X] = color;
    FBitmap.Changed();
  }

 private:
  TBitmap& FBitmap;
};

TBitmap::TBitmap() : FCanvas(std::make_unique<TBitmapCanvas>(*this)) {}
TBitmap::~TBitmap() = default;

void TBitmap::Changed() {
  // One counter for all bitmaps: a stamp is never given twice, not even to another bitmap that
  // a later one happens to be allocated in the place of.
  static std::uint64_t lastStamp = 0;
  FContentStamp = ++lastStamp;
}

void TBitmap::Allocate(int width, int height) {
  // The pixels of a picture being read are all written right after; clearing them first
  // would cost as much again.
  FPixels = std::make_unique_for_overwrite<TColor[]>(static_cast<std::size_t>(width) * height);
  FWidth = width;
  FHeight = height;
  static_cast<TBitmapCanvas&>(*FCanvas).Follow();
  Changed();
}

void TBitmap::SetSize(int width, int height) {
  if (width < 0 || height < 0) InvalidBitmap("a bitmap cannot have a negative size");
  Allocate(width, height);
  std::fill_n(FPixels.get(), static_cast<std::size_t>(width) * height, clBlack);
}

void TBitmap::LoadFromBMP(std::span<const std::uint8_t> file) {
  const std::size_t size = file.size();
  if (size < kFileHeaderSize + kInfoHeaderSize) {
    InvalidBitmap("the bitmap file is " + std::to_string(size) +
                  " bytes, too short for its headers");
  }
  if (file[0] != 'B' || file[1] != 'M') InvalidBitmap("the bitmap file does not start with \"BM\"");
  if (U32(file, 2) != size) {
    InvalidBitmap("the bitmap file's size field says " + std::to_string(U32(file, 2)) +
                  " bytes, but the file has " + std::to_string(size));
  }
  const std::uint32_t offBits = U32(file, 10);
  const std::uint32_t infoSize = U32(file, 14);
  if (infoSize != kInfoHeaderSize) {
    InvalidBitmap("the bitmap's info header is " + std::to_string(infoSize) + " bytes, not 40");
  }
  const std::int32_t width = S32(file, 18);
  const std::int32_t height = S32(file, 22);
  const std::uint32_t planes = U16(file, 26);
  const std::uint32_t bitCount = U16(file, 28);
  const std::uint32_t compression = U32(file, 30);
  const std::uint32_t sizeImage = U32(file, 34);
  if (width < 0) InvalidBitmap("the bitmap's width " + std::to_string(width) + " is negative");
  // No window can be larger, and a wide or tall picture of no pixels would still cost a
  // visit per row or column.
  if (width > kMaxSide || height > kMaxSide || height < -kMaxSide) {
    InvalidBitmap("the bitmap's size " + std::to_string(width) + " by " + std::to_string(height) +
                  " is larger than 32767 pixels a side");
  }
  if (planes != 1) InvalidBitmap("the bitmap has " + std::to_string(planes) + " planes, not 1");
  if (bitCount != 24) {
    InvalidBitmap("the bitmap has " + std::to_string(bitCount) +
                  " bits per pixel; only 24 are supported");
  }
  if (compression != 0) {
    InvalidBitmap("the bitmap's compression " + std::to_string(compression) +
                  " is not supported; only uncompressed (BI_RGB) is");
  }
  if (offBits < kFileHeaderSize + kInfoHeaderSize || offBits > size) {
    InvalidBitmap("the bitmap's pixel array offset " + std::to_string(offBits) +
                  " lies outside the file's pixel data");
  }
  // A positive height stores the bottom row first.
  const bool bottomUp = height > 0;
  const std::uint64_t rows = bottomUp ? height : -static_cast<std::int64_t>(height);
  const std::uint64_t stride = (static_cast<std::uint64_t>(width) * 3 + 3) & ~std::uint64_t{3};
  const std::uint64_t needed = stride * rows;
  if (needed > size - offBits) {
    InvalidBitmap("the bitmap's pixel array is truncated: its rows take " + std::to_string(needed) +
                  " bytes, but only " + std::to_string(size - offBits) + " follow offset " +
                  std::to_string(offBits));
  }
  if (sizeImage != 0 && sizeImage < needed) {
    InvalidBitmap("the bitmap's image size field says " + std::to_string(sizeImage) +
                  " bytes, less than the " + std::to_string(needed) + " its rows take");
  }

  Allocate(width, static_cast<int>(rows));
  for (std::uint64_t stored = 0; stored < rows; ++stored) {
    const std::uint64_t y = bottomUp ? rows - 1 - stored : stored;
    const std::uint8_t* p = file.data() + offBits + stored * stride;
    TColor* row = FPixels.get() + y * width;
    std::int32_t x = 0;
    if constexpr (std::endian::native == std::endian::little) {
      // Four bytes at a time, the fourth belonging to the next pixel, as long as the file
      // has one more byte; turned around, they are R, G, B and that extra byte.
      const std::int32_t whole =
          p + 3 * static_cast<std::size_t>(width) < file.data() + size ? width : width - 1;
      for (; x < whole; ++x, p += 3) {
        std::uint32_t bgr;
        std::memcpy(&bgr, p, sizeof bgr);
        row[x] = static_cast<TColor>(__builtin_bswap32(bgr) >> 8);
      }
    }
    for (; x < width; ++x, p += 3) row[x] = RGB(p[2], p[1], p[0]);
  }
}

}  // namespace vcl
