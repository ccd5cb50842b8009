// Bitmaps on the server: converted to the visual once, kept in a pixmap, copied on paint.
#include <memory>

#include "X11Backend.h"

namespace vcl::x11 {

namespace {

struct TPixmapImage final : TBitmap::TDeviceImage {
  TPixmapImage(Display* display, Pixmap pixmap) : FDisplay(display), FPixmap(pixmap) {}
  ~TPixmapImage() override { XFreePixmap(FDisplay, FPixmap); }
  Display* FDisplay;
  Pixmap FPixmap;
};

}  // namespace

void X11WindowSystem::DrawBitmap(HWND window, const TBitmap& bitmap, TPoint at,
                                 std::span<const TRect> clip) {
  const int width = bitmap.Width();
  const int height = bitmap.Height();
  if (width <= 0 || height <= 0) return;
  auto* image = dynamic_cast<TPixmapImage*>(bitmap.DeviceImage());
  if (!image) {
    const int screen = DefaultScreen(FDisplay);
    const int depth = DefaultDepth(FDisplay, screen);
    XImage* ximage = XCreateImage(FDisplay, DefaultVisual(FDisplay, screen), depth, ZPixmap, 0,
                                  nullptr, width, height, 32, 0);
    std::vector<char> data(static_cast<std::size_t>(ximage->bytes_per_line) * height);
    ximage->data = data.data();
    const std::span<const TColor> pixels = bitmap.ScanPixels();
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        XPutPixel(ximage, x, y, FFormat.Pixel(pixels[static_cast<std::size_t>(y) * width + x]));
      }
    }
    const Pixmap pixmap = XCreatePixmap(FDisplay, FRoot, width, height, depth);
    XPutImage(FDisplay, pixmap, FGC, ximage, 0, 0, 0, 0, width, height);
    ximage->data = nullptr;  // the vector owns the pixels
    XDestroyImage(ximage);
    auto made = std::make_unique<TPixmapImage>(FDisplay, pixmap);
    image = made.get();
    bitmap.SetDeviceImage(std::move(made));
  }

  if (clip.empty()) {
    XSetClipMask(FDisplay, FGC, None);
  } else {
    std::vector<XRectangle> rects;
    rects.reserve(clip.size());
    for (const TRect& r : clip) {
      rects.push_back({static_cast<short>(r.Left), static_cast<short>(r.Top),
                       static_cast<unsigned short>(r.Width()),
                       static_cast<unsigned short>(r.Height())});
    }
    XSetClipRectangles(FDisplay, FGC, 0, 0, rects.data(), static_cast<int>(rects.size()), Unsorted);
  }
  XCopyArea(FDisplay, image->FPixmap, window, FGC, 0, 0, width, height, at.X, at.Y);
}

}  // namespace vcl::x11
