// Bitmaps on the server: converted to the visual once per content (TPixelFormat), kept in a
// pixmap that the window system owns, and copied to a window on paint.
#include <algorithm>
#include <memory>
#include <string>

#include "X11Backend.h"

namespace vcl::x11 {

std::unique_ptr<char[]> ConvertImage(const TPixelFormat& format, std::span<const TColor> pixels,
                                     XImage& image, TConversion conversion) {
  const TImageLayout layout{.BitsPerPixel = image.bits_per_pixel,
                            .ByteOrder = image.byte_order == MSBFirst
                                             ? TByteOrder::MostSignificantFirst
                                             : TByteOrder::LeastSignificantFirst};
  const bool byRows = conversion == TConversion::Fastest && TPixelFormat::WritesRowsOf(layout);
  const auto stride = static_cast<std::size_t>(image.bytes_per_line);
  const auto width = static_cast<std::size_t>(image.width);
  const std::size_t size = stride * image.height;
  // Rows written whole set every byte; XPutPixel leaves padding alone, so it gets a cleared
  // buffer, or the server would be sent undefined bytes.
  auto data =
      byRows ? std::make_unique_for_overwrite<char[]>(size) : std::make_unique<char[]>(size);
  image.data = data.get();
  auto* bytes = reinterpret_cast<std::uint8_t*>(data.get());
  for (int y = 0; y < image.height; ++y) {
    const std::span<const TColor> row = pixels.subspan(y * width, width);
    if (byRows) {
      format.WriteRow(row, layout, {bytes + y * stride, stride});
      continue;
    }
    for (int x = 0; x < image.width; ++x) XPutPixel(&image, x, y, format.Pixel(row[x]));
  }
  return data;
}

Pixmap X11WindowSystem::Upload(const TBitmap& bitmap) {
  const auto cached = std::find_if(FUploaded.begin(), FUploaded.end(),
                                   [&](const TUploadedBitmap& u) { return u.Bitmap == &bitmap; });
  if (cached != FUploaded.end()) {
    if (cached->Stamp == bitmap.ContentStamp()) return cached->Copy;
    XFreePixmap(FDisplay, cached->Copy);
    FUploaded.erase(cached);
  }

  const int width = bitmap.Width();
  const int height = bitmap.Height();
  const int screen = DefaultScreen(FDisplay);
  const int depth = DefaultDepth(FDisplay, screen);
  XImage* ximage = XCreateImage(FDisplay, DefaultVisual(FDisplay, screen), depth, ZPixmap, 0,
                                nullptr, width, height, 32, 0);
  if (!ximage) {
    ReportError("cannot convert a " + std::to_string(width) + " by " + std::to_string(height) +
                " bitmap to the screen's format");
    return 0;
  }
  const std::unique_ptr<char[]> data = ConvertImage(FFormat, bitmap.ScanPixels(), *ximage);
  // A server short of memory refuses the pixmap; the window then shows nothing of the bitmap.
  TErrorTrap trap(FDisplay);
  const Pixmap pixmap = XCreatePixmap(FDisplay, FRoot, width, height, depth);
  XPutImage(FDisplay, pixmap, FGC, ximage, 0, 0, 0, 0, width, height);
  ximage->data = nullptr;  // `data` owns the pixels
  XDestroyImage(ximage);
  if (const int error = trap.Check(); error != Success) {
    ReportError("cannot keep a bitmap on the X server: " + ErrorText(FDisplay, error));
    TErrorTrap cleanup(FDisplay);  // the pixmap may never have been made
    XFreePixmap(FDisplay, pixmap);
    return 0;
  }
  FUploaded.push_back({.Bitmap = &bitmap, .Stamp = bitmap.ContentStamp(), .Copy = pixmap});
  return pixmap;
}

void X11WindowSystem::DrawBitmap(HWND window, const TBitmap& bitmap, TPoint at,
                                 std::span<const TRect> clip) {
  if (bitmap.Width() <= 0 || bitmap.Height() <= 0) return;
  const Pixmap pixmap = Upload(bitmap);
  if (!pixmap) return;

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
  XCopyArea(FDisplay, pixmap, window, FGC, 0, 0, bitmap.Width(), bitmap.Height(), at.X, at.Y);
}

}  // namespace vcl::x11
