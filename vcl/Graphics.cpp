// Reading bitmaps and icons, and the canvas of a bitmap.
//
// The readers check every field they rely on and name the first one that is wrong, since a
// malformed resource is a fault of the build that a user must be able to report.
#include "Graphics.h"

#include <string>
#include <utility>

namespace vcl {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::int32_t kMaxSide = 32767;

std::uint32_t U16(std::span<const std::uint8_t> d, std::size_t at) {
  return d[at] | (d[at + 1] << 8);
}
std::uint32_t U32(std::span<const std::uint8_t> d, std::size_t at) {
  return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) |
         (static_cast<std::uint32_t>(d[at + 3]) << 24);
}
std::int32_t S32(std::span<const std::uint8_t> d, std::size_t at) {
  return static_cast<std::int32_t>(U32(d, at));
}

[[noreturn]] void Invalid(const std::string& what) {
  throw EInvalidGraphic(what);
}

}  // namespace

bool IdentToColor(std::string_view ident, TColor& color) {
  static constexpr std::pair<std::string_view, TColor> kNames[] = {
      {"clBlack", clBlack}, {"clMaroon", clMaroon},         {"clSilver", clSilver},
      {"clWhite", clWhite}, {"clWindowText", clWindowText}, {"clBtnFace", clBtnFace},
      {"clNone", clNone},
  };
  for (const auto& [name, value] : kNames) {
    if (name == ident) {
      color = value;
      return true;
    }
  }
  return false;
}

class TBitmap::TBitmapCanvas final : public TCanvas {
 public:
  explicit TBitmapCanvas(TBitmap& bitmap) : FBitmap(bitmap) {}

 protected:
  TColor GetPixel(int X, int Y) const override {
    if (!Inside(X, Y)) return CLR_INVALID;
    return FBitmap.FPixels[static_cast<std::size_t>(Y) * FBitmap.FWidth + X];
  }
  void SetPixel(int X, int Y, TColor color) override {
    if (!Inside(X, Y)) return;
    FBitmap.FPixels[static_cast<std::size_t>(Y) * FBitmap.FWidth + X] = color;
    FBitmap.FDeviceImage.reset();
  }

 private:
  bool Inside(int X, int Y) const {
    return X >= 0 && Y >= 0 && X < FBitmap.FWidth && Y < FBitmap.FHeight;
  }
  TBitmap& FBitmap;
};

TBitmap::TBitmap() : FCanvas(std::make_unique<TBitmapCanvas>(*this)) {}
TBitmap::~TBitmap() = default;

void TBitmap::SetSize(int width, int height) {
  if (width < 0 || height < 0) Invalid("a bitmap cannot have a negative size");
  FWidth = width;
  FHeight = height;
  FPixels.assign(static_cast<std::size_t>(width) * height, clBlack);
  FDeviceImage.reset();
}

void TBitmap::LoadFromBMP(std::span<const std::uint8_t> file) {
  const std::size_t size = file.size();
  if (size < kFileHeaderSize + kInfoHeaderSize) {
    Invalid("the bitmap file is " + std::to_string(size) + " bytes, too short for its headers");
  }
  if (file[0] != 'B' || file[1] != 'M') Invalid("the bitmap file does not start with \"BM\"");
  if (U32(file, 2) != size) {
    Invalid("the bitmap file's size field says " + std::to_string(U32(file, 2)) +
            " bytes, but the file has " + std::to_string(size));
  }
  const std::uint32_t offBits = U32(file, 10);
  const std::uint32_t infoSize = U32(file, 14);
  if (infoSize != kInfoHeaderSize) {
    Invalid("the bitmap's info header is " + std::to_string(infoSize) + " bytes, not 40");
  }
  const std::int32_t width = S32(file, 18);
  const std::int32_t height = S32(file, 22);
  const std::uint32_t planes = U16(file, 26);
  const std::uint32_t bitCount = U16(file, 28);
  const std::uint32_t compression = U32(file, 30);
  const std::uint32_t sizeImage = U32(file, 34);
  if (width < 0) Invalid("the bitmap's width " + std::to_string(width) + " is negative");
  // No window can be larger, and a wide or tall picture of no pixels would still cost a
  // visit per row or column.
  if (width > kMaxSide || height > kMaxSide || height < -kMaxSide) {
    Invalid("the bitmap's size " + std::to_string(width) + " by " + std::to_string(height) +
            " is larger than 32767 pixels a side");
  }
  if (planes != 1) Invalid("the bitmap has " + std::to_string(planes) + " planes, not 1");
  if (bitCount != 24) {
    Invalid("the bitmap has " + std::to_string(bitCount) +
            " bits per pixel; only 24 are supported");
  }
  if (compression != 0) {
    Invalid("the bitmap's compression " + std::to_string(compression) +
            " is not supported; only uncompressed (BI_RGB) is");
  }
  if (offBits < kFileHeaderSize + kInfoHeaderSize || offBits > size) {
    Invalid("the bitmap's pixel array offset " + std::to_string(offBits) +
            " lies outside the file's pixel data");
  }
  // A positive height stores the bottom row first.
  const bool bottomUp = height > 0;
  const std::uint64_t rows = bottomUp ? height : -static_cast<std::int64_t>(height);
  const std::uint64_t stride = (static_cast<std::uint64_t>(width) * 3 + 3) & ~std::uint64_t{3};
  const std::uint64_t needed = stride * rows;
  if (needed > size - offBits) {
    Invalid("the bitmap's pixel array is truncated: its rows take " + std::to_string(needed) +
            " bytes, but only " + std::to_string(size - offBits) + " follow offset " +
            std::to_string(offBits));
  }
  if (sizeImage != 0 && sizeImage < needed) {
    Invalid("the bitmap's image size field says " + std::to_string(sizeImage) +
            " bytes, less than the " + std::to_string(needed) + " its rows take");
  }

  SetSize(width, static_cast<int>(rows));
  for (std::uint64_t stored = 0; stored < rows; ++stored) {
    const std::uint64_t y = bottomUp ? rows - 1 - stored : stored;
    const std::uint8_t* p = file.data() + offBits + stored * stride;
    TColor* row = FPixels.data() + y * width;
    for (std::int32_t x = 0; x < width; ++x, p += 3) row[x] = RGB(p[2], p[1], p[0]);
  }
}

TPicture::TPicture() : FBitmap(std::make_unique<TBitmap>()) {}
TPicture::~TPicture() = default;

TBitmap& TPicture::Bitmap() {
  return *FBitmap;
}

void TPicture::ReadData(std::span<const std::uint8_t> record) {
  if (record.empty()) Invalid("the picture record is empty");
  const std::size_t nameLength = record[0];
  const std::size_t header = 1 + nameLength + 4;
  if (record.size() < header) Invalid("the picture record ends inside its header");
  const std::string className(reinterpret_cast<const char*>(record.data() + 1), nameLength);
  if (className != "TBitmap") {
    Invalid("the picture's graphic class \"" + className + "\" is not TBitmap");
  }
  const std::uint32_t dataSize = U32(record, 1 + nameLength);
  if (dataSize != record.size() - header) {
    Invalid("the picture record gives its bitmap as " + std::to_string(dataSize) + " bytes, but " +
            std::to_string(record.size() - header) + " follow");
  }
  // The reader checks everything before it changes the bitmap, which stays the same object.
  FBitmap->LoadFromBMP(record.subspan(header));
}

TIcon TIcon::FromICO(std::span<const std::uint8_t> file) {
  constexpr std::size_t kDirSize = 6;
  constexpr std::size_t kEntrySize = 16;
  if (file.size() < kDirSize + kEntrySize) Invalid("the icon file is too short for its directory");
  if (U16(file, 0) != 0 || U16(file, 2) != 1 || U16(file, 4) == 0) {
    Invalid("the icon file does not start with an icon directory");
  }
  const std::uint32_t imageSize = U32(file, kDirSize + 8);
  const std::uint32_t offset = U32(file, kDirSize + 12);
  if (offset > file.size() || imageSize > file.size() - offset || imageSize < kInfoHeaderSize) {
    Invalid("the icon's image lies outside the file");
  }
  const auto image = file.subspan(offset, imageSize);
  const std::int32_t width = S32(image, 4);
  const std::int32_t doubleHeight = S32(image, 8);
  if (U32(image, 0) != kInfoHeaderSize || width <= 0 || width > 256 || doubleHeight <= 0 ||
      doubleHeight % 2 != 0 || doubleHeight > 512) {
    Invalid("the icon's image header is not a plain bitmap header");
  }
  if (U16(image, 14) != 4)
    Invalid("the icon has " + std::to_string(U16(image, 14)) +
            " bits per pixel; only 4 are supported");
  const int height = doubleHeight / 2;
  const std::size_t colours = U32(image, 32) == 0 ? 16 : U32(image, 32);
  const std::size_t xorStride = ((static_cast<std::size_t>(width) * 4 + 31) / 32) * 4;
  const std::size_t andStride = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
  const std::size_t palette = kInfoHeaderSize;
  const std::size_t xorBits = palette + colours * 4;
  const std::size_t andBits = xorBits + xorStride * height;
  if (colours > 16 || andBits + andStride * height > image.size()) {
    Invalid("the icon's image is truncated");
  }

  TIcon icon;
  icon.Width = width;
  icon.Height = height;
  icon.Pixels.resize(static_cast<std::size_t>(width) * height);
  for (int stored = 0; stored < height; ++stored) {
    const int y = height - 1 - stored;  // rows are stored bottom-up
    for (int x = 0; x < width; ++x) {
      const std::uint8_t pair = image[xorBits + stored * xorStride + x / 2];
      const std::size_t index = x % 2 == 0 ? pair >> 4 : pair & 0x0F;
      const bool transparent = (image[andBits + stored * andStride + x / 8] >> (7 - x % 8)) & 1;
      std::uint32_t argb = 0;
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
