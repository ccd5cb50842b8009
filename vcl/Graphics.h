// Colours, canvases and the graphics that a picture can hold.
//
// A TBitmap keeps its pixels exactly as read, one TColor per pixel, top row first; nothing is
// converted to the screen's depth until a canvas of a window draws it (see WindowSystem.h).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "Classes.h"

namespace vcl {

// Red in the lowest byte, then green, then blue. Values with the top byte 0xFF name system
// colours, which only a window system can resolve.
enum TColor : std::int32_t {
  clBlack = 0x000000,
  clMaroon = 0x000080,
  clSilver = 0xC0C0C0,
  clWhite = 0xFFFFFF,
  clWindowText = static_cast<std::int32_t>(0xFF000008),
  clBtnFace = static_cast<std::int32_t>(0xFF00000F),
  clNone = 0x1FFFFFFF,
};

// The colour a stored description names (clWhite, ...); false for an unknown name.
bool IdentToColor(std::string_view ident, TColor& color);

// What a pixel read outside a canvas gives.
inline constexpr TColor CLR_INVALID = static_cast<TColor>(-1);

constexpr TColor RGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return static_cast<TColor>(r | (g << 8) | (b << 16));
}
constexpr std::uint8_t GetRValue(TColor c) {
  return static_cast<std::uint8_t>(c);
}
constexpr std::uint8_t GetGValue(TColor c) {
  return static_cast<std::uint8_t>(c >> 8);
}
constexpr std::uint8_t GetBValue(TColor c) {
  return static_cast<std::uint8_t>(c >> 16);
}

// A stored graphic that cannot be read.
class EInvalidGraphic : public Exception {
 public:
  using Exception::Exception;
};

class TBitmap;

// A drawing surface: a bitmap's pixels, or a window during a paint.
class TCanvas : public TObject {
 public:
  // Pixels[X][Y]: the colour of a pixel, CLR_INVALID outside the surface. A bitmap's canvas
  // answers inline, without a virtual call, since outlines are found by reading every pixel.
  TColor Pixels(int X, int Y) const;
  void SetPixels(int X, int Y, TColor color) { SetPixel(X, Y, color); }
  // Copies the whole bitmap, unscaled and opaque, with its top-left pixel at (X, Y).
  void Draw(int X, int Y, const TBitmap& bitmap) { DrawBitmap(X, Y, bitmap); }

 protected:
  // A canvas whose surface is a block of pixels in memory, top row first, tells it where the
  // block is (again whenever it moves), so that reads inside it need no virtual call.
  void SetPixelBlock(const TColor* pixels, int width, int height) {
    FBlock = pixels;
    FBlockWidth = width;
    FBlockHeight = height;
  }

  // What a pixel read outside the block gives (any read, for a canvas without one).
  virtual TColor GetPixel(int /*X*/, int /*Y*/) const { return CLR_INVALID; }
  virtual void SetPixel(int /*X*/, int /*Y*/, TColor /*color*/) {}
  virtual void DrawBitmap(int /*X*/, int /*Y*/, const TBitmap& /*bitmap*/) {}

 private:
  const TColor* FBlock = nullptr;
  int FBlockWidth = 0;
  int FBlockHeight = 0;
};

inline TColor TCanvas::Pixels(int X, int Y) const {
  // One unsigned comparison a side: a negative coordinate wraps to a large one.
  if (static_cast<unsigned>(X) < static_cast<unsigned>(FBlockWidth) &&
      static_cast<unsigned>(Y) < static_cast<unsigned>(FBlockHeight)) [[likely]] {
    return FBlock[static_cast<std::size_t>(Y) * static_cast<unsigned>(FBlockWidth) +
                  static_cast<unsigned>(X)];
  }
  return GetPixel(X, Y);
}

class TBitmap final : public TObject {
 public:
  TBitmap();
  ~TBitmap() override;

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  TCanvas& Canvas() { return *FCanvas; }
  const TCanvas& Canvas() const { return *FCanvas; }

  // A new size; every pixel becomes black.
  void SetSize(int width, int height);
  // Reads a BMP file: 24 bits per pixel, uncompressed, rows bottom-up or top-down.
  void LoadFromBMP(std::span<const std::uint8_t> file);
  // The pixels, top row first, for a window system to upload.
  std::span<const TColor> ScanPixels() const {
    return {FPixels.get(), static_cast<std::size_t>(FWidth) * FHeight};
  }

  // Names the bitmap's current pixels: it changes whenever they do, and no two contents of any
  // bitmaps share one, so that a window system can tell whether its copy is up to date.
  std::uint64_t ContentStamp() const { return FContentStamp; }

 private:
  class TBitmapCanvas;
  friend class TBitmapCanvas;
  void Changed();
  // Room for width by height pixels, their colours left for the caller to write.
  void Allocate(int width, int height);

  int FWidth = 0;
  int FHeight = 0;
  std::unique_ptr<TColor[]> FPixels;
  std::unique_ptr<TCanvas> FCanvas;
  std::uint64_t FContentStamp = 0;  // 0: never filled
};

// Holds one graphic. Only bitmaps are stored in this program's pictures.
class TPicture final : public TObject {
 public:
  TPicture();
  ~TPicture() override;

  // The bitmap; the same object at every request.
  TBitmap& Bitmap();
  // Reads the stored form of a picture: the graphic's class name as a one-byte length and
  // its characters, the 32-bit size of the data that follows, and the data. Throws
  // EInvalidGraphic naming what is wrong.
  void ReadData(std::span<const std::uint8_t> record);

 private:
  std::unique_ptr<TBitmap> FBitmap;
};

// An icon image as ARGB pixels (alpha in the top byte), top row first.
struct TIcon {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint32_t> Pixels;

  // Reads a .ico file's first image: 4 bits per pixel with a 16-colour table and a 1-bit mask.
  static TIcon FromICO(std::span<const std::uint8_t> file);
};

}  // namespace vcl
