// How fast the built-in picture becomes a screen's pixels.
//
// ConvertImage on the layouts a server may use: 24-bit colour in 4 bytes a pixel (nearly every
// screen) and in 3, 30-bit colour, and 16-bit colour, whose rows go through XPutPixel. Beside
// each, the same image pixel by pixel through XPutPixel, as a bare Xlib client writes it. Each
// case reports its time per pixel.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "vcl/Graphics.h"
#include "vcl/Resources.h"
#include "vcl/x11/X11Backend.h"

namespace {

using vcl::x11::TConversion;
using vcl::x11::TPixelFormat;

struct TScreenCase {
  std::string Name;
  int Depth;
  int BitsPerPixel;
  unsigned long Red, Green, Blue;
};

const vcl::TBitmap& BuiltIn() {
  static const auto picture = [] {
    auto p = std::make_unique<vcl::TPicture>();
    p->ReadData(vcl::FindResource("IMAGE1_PICTURE"));
    return p;
  }();
  return picture->Bitmap();
}

XImage MakeImage(const TScreenCase& c, int width, int height) {
  XImage image{};
  image.width = width;
  image.height = height;
  image.format = ZPixmap;
  image.byte_order = LSBFirst;
  image.bitmap_unit = 32;
  image.bitmap_bit_order = LSBFirst;
  image.bitmap_pad = 32;
  image.depth = c.Depth;
  image.bits_per_pixel = c.BitsPerPixel;
  image.bytes_per_line = (width * c.BitsPerPixel + 31) / 32 * 4;
  image.red_mask = c.Red;
  image.green_mask = c.Green;
  image.blue_mask = c.Blue;
  XInitImage(&image);
  return image;
}

void BM_Convert(benchmark::State& state, const TScreenCase& c, TConversion conversion) {
  const vcl::TBitmap& bitmap = BuiltIn();
  for (auto _ : state) {
    // The format is made once per visual; it belongs to what a start-up pays.
    const TPixelFormat format(c.Red, c.Green, c.Blue);
    XImage image = MakeImage(c, bitmap.Width(), bitmap.Height());
    const auto data = ConvertImage(format, bitmap.ScanPixels(), image, conversion);
    benchmark::DoNotOptimize(data.get());
    image.data = nullptr;
  }
  state.counters["ns/pixel"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * bitmap.Width() * bitmap.Height(),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

int main(int argc, char** argv) {
  static const TScreenCase kCases[] = {
      {"24bit/32bpp", 24, 32, 0xFF0000, 0x00FF00, 0x0000FF},
      {"24bit/24bpp", 24, 24, 0xFF0000, 0x00FF00, 0x0000FF},
      {"30bit/32bpp", 30, 32, 0x3FF00000, 0x000FFC00, 0x000003FF},
      {"16bit/16bpp", 16, 16, 0xF800, 0x07E0, 0x001F},
  };
  for (const TScreenCase& c : kCases) {
    benchmark::RegisterBenchmark(("Convert/" + c.Name).c_str(), BM_Convert, c, TConversion::Fastest)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("ConvertPixelByPixel/" + c.Name).c_str(), BM_Convert, c,
                                 TConversion::PixelByPixel)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
